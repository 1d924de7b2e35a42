/*
 * Builds pipelines from linked GL programs and stores the resources that shader variables set.
 * Creation asks the program for its uniform blocks and samplers, gives them slots in name order
 * and records them in resources_. Static variables write into vectors of the pipeline, mutable
 * ones into vectors of a binding, and the same slot numbers index both. The vectors must therefore
 * have their full size before a variable is used.
 */
#include <algorithm>

#include "gfx/device.h"
#include "gfx/gl_util.h"

namespace gfx {

namespace {

GLenum AddressMode(TEXTURE_ADDRESS_MODE mode) {
    switch (mode) {
        case TEXTURE_ADDRESS_WRAP: return GL_REPEAT;
        case TEXTURE_ADDRESS_MIRROR: return GL_MIRRORED_REPEAT;
        case TEXTURE_ADDRESS_CLAMP: return GL_CLAMP_TO_EDGE;
        case TEXTURE_ADDRESS_BORDER: return GL_CLAMP_TO_BORDER;
    }
    // Reached only by a value outside the modes handled above.
    return GL_REPEAT;
}

// A comparison filter carries two settings: IsLinear takes out the filtering part and IsComparison
// the depth compare part.
bool IsLinear(FILTER_TYPE f) { return f == FILTER_TYPE_LINEAR || f == FILTER_TYPE_COMPARISON_LINEAR; }
bool IsComparison(FILTER_TYPE f) { return f == FILTER_TYPE_COMPARISON_POINT || f == FILTER_TYPE_COMPARISON_LINEAR; }

// GL has no separate mip filter, so it is folded into the minifying one: linear MinFilter with
// point MipFilter gives GL_LINEAR_MIPMAP_NEAREST. The caller owns the returned sampler.
GLuint CreateSampler(const SamplerDesc& d) {
    GLuint sampler = 0;
    glCreateSamplers(1, &sampler);
    const bool minLinear = IsLinear(d.MinFilter), mipLinear = IsLinear(d.MipFilter);
    const GLenum minFilter = minLinear ? (mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST)
                                       : (mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, IsLinear(d.MagFilter) ? GL_LINEAR : GL_NEAREST);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, static_cast<GLint>(AddressMode(d.AddressU)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, static_cast<GLint>(AddressMode(d.AddressV)));
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, static_cast<GLint>(AddressMode(d.AddressW)));
    glSamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, d.MipLODBias);
    glSamplerParameterf(sampler, GL_TEXTURE_MIN_LOD, d.MinLOD);
    glSamplerParameterf(sampler, GL_TEXTURE_MAX_LOD, d.MaxLOD);
    glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, d.BorderColor);
    // One comparing filter of the two is enough to turn the compare on for the whole sampler,
    // since GL has a single compare mode per sampler; MipFilter is not consulted.
    if (IsComparison(d.MinFilter) || IsComparison(d.MagFilter)) {
        glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glSamplerParameteri(sampler, GL_TEXTURE_COMPARE_FUNC, static_cast<GLint>(gl::ComparisonFunc(d.ComparisonFunc)));
    }
    return sampler;
}

// Decides which uniforms get a texture slot. A sampler of another type, such as a cube map, is
// passed over by CreateGraphicsPipelineState.
bool IsSamplerType(GLint type) {
    switch (type) {
        case GL_SAMPLER_2D:
        case GL_SAMPLER_2D_SHADOW:
        case GL_INT_SAMPLER_2D:
        case GL_UNSIGNED_INT_SAMPLER_2D:
            return true;
        default:
            return false;
    }
}

std::string ResourceName(GLuint program, GLenum interface, GLuint index) {
    GLint length = 0;
    const GLenum prop = GL_NAME_LENGTH;
    glGetProgramResourceiv(program, interface, index, 1, &prop, 1, nullptr, &length);
    // The reported length counts the closing null: "g_Tex" gives 6. The buffer has at least one
    // byte for that null, and the resize below cuts the name back to 5.
    std::string name(static_cast<size_t>(length > 0 ? length : 1), '\0');
    glGetProgramResourceName(program, interface, index, static_cast<GLsizei>(name.size()), nullptr, name.data());
    name.resize(std::char_traits<char>::length(name.c_str()));
    return name;
}

// Gives a mask of SHADER_TYPE bits, with both set for a resource that the two stages share.
uint32_t ReferencedStages(GLuint program, GLenum interface, GLuint index) {
    const GLenum props[2] = {GL_REFERENCED_BY_VERTEX_SHADER, GL_REFERENCED_BY_FRAGMENT_SHADER};
    GLint values[2] = {0, 0};
    glGetProgramResourceiv(program, interface, index, 2, props, 2, nullptr, values);
    return (values[0] ? SHADER_TYPE_VERTEX : 0u) | (values[1] ? SHADER_TYPE_PIXEL : 0u);
}

// The first entry with the right name and at least one common stage wins. Its type then holds for
// the whole resource: an entry for the pixel stage alone also decides the type of a block that
// both stages use.
SHADER_RESOURCE_VARIABLE_TYPE VariableType(const PipelineResourceLayoutDesc& layout, const std::string& name,
                                           uint32_t stages) {
    for (const ShaderResourceVariableDesc& v : layout.Variables)
        if (v.Name == name && (v.ShaderStages & stages)) return v.Type;
    return layout.DefaultVariableType;
}

}  // namespace

// Calls that don't fit are ignored without a report: a variable of the other kind, a null buffer,
// or one not created for uniform use. A null therefore can't be used to empty a slot.
void ShaderResourceVariable::Set(const RefPtr<Buffer>& buffer, SET_SHADER_RESOURCE_FLAGS flags) {
    if (kind_ != Kind::ConstantBuffer || !buffer || !(buffer->GetDesc().BindFlags & BIND_UNIFORM_BUFFER)) return;
    RefPtr<Buffer>& slot = (*buffers_)[slot_];
    // A filled slot keeps its buffer unless overwriting is allowed; setting the same buffer again
    // changes nothing.
    if (slot && slot != buffer && !(flags & SET_SHADER_RESOURCE_FLAG_ALLOW_OVERWRITE)) return;
    slot = buffer;
}

// Follows the same rules as the buffer overload, and also requires a shader resource view that
// still has its texture.
void ShaderResourceVariable::Set(const RefPtr<TextureView>& view, SET_SHADER_RESOURCE_FLAGS flags) {
    if (kind_ != Kind::Texture || !view || view->GetViewType() != TEXTURE_VIEW_SHADER_RESOURCE || !view->GetTexture())
        return;
    RefPtr<TextureView>& slot = (*textures_)[slot_];
    if (slot && slot != view && !(flags & SET_SHADER_RESOURCE_FLAG_ALLOW_OVERWRITE)) return;
    slot = view;
}

// The checks let a pipeline that was abandoned halfway through creation release just what it had
// made. The GL context must be current here.
PipelineState::~PipelineState() {
    if (!samplers_.empty()) glDeleteSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

// The stage is part of the key, so it must be a single stage, not a mask of both. Gives null for
// an unknown name and for a variable that isn't static. The pointer belongs to the pipeline.
ShaderResourceVariable* PipelineState::GetStaticVariableByName(SHADER_TYPE stage, const std::string& name) {
    auto it = staticVariables_.find({uint32_t(stage), name});
    return it == staticVariables_.end() ? nullptr : &it->second;
}

RefPtr<ShaderResourceBinding> PipelineState::CreateShaderResourceBinding(bool initStaticResources) {
    // shared_from_this needs a pipeline already held by a RefPtr. The binding shares ownership, so
    // the pipeline outlives it.
    RefPtr<ShaderResourceBinding> binding(new ShaderResourceBinding(shared_from_this()));
    if (initStaticResources) {
        // Static slots are read from the pipeline at commit time; the copies only keep the
        // resources alive as long as the binding.
        for (size_t i = 0; i < staticBuffers_.size(); ++i)
            if (!binding->buffers_[i]) binding->buffers_[i] = staticBuffers_[i];
    }
    return binding;
}

// Sized like the pipeline's static vectors, which have a place for every slot whatever its type,
// so r.slot is a valid index here too. The variables keep the addresses of buffers_ and textures_,
// so the binding must stay where it was built.
ShaderResourceBinding::ShaderResourceBinding(RefPtr<PipelineState> pso) : pso_(std::move(pso)) {
    buffers_.resize(pso_->staticBuffers_.size());
    textures_.resize(pso_->staticTextures_.size());
    for (const PipelineState::Resource& r : pso_->resources_) {
        // Other types get no variable here; static ones are reached through
        // GetStaticVariableByName on the pipeline.
        if (r.type != SHADER_RESOURCE_VARIABLE_TYPE_MUTABLE) continue;
        // A resource used by both stages gets two variables that write to one slot, so setting it
        // for either stage serves both.
        for (uint32_t stage : {uint32_t(SHADER_TYPE_VERTEX), uint32_t(SHADER_TYPE_PIXEL)})
            if (r.stages & stage) variables_.emplace(std::make_pair(stage, r.name),
                                                     ShaderResourceVariable(r.kind, r.slot, &buffers_, &textures_));
    }
}

ShaderResourceVariable* ShaderResourceBinding::GetVariableByName(SHADER_TYPE stage, const std::string& name) {
    auto it = variables_.find({uint32_t(stage), name});
    return it == variables_.end() ? nullptr : &it->second;
}

// Gives null on failure, with the reason in errors when the caller passed one. A failure after pso
// exists drops the last reference, and the destructor then frees the GL objects made so far. The
// pixel shader is optional.
RefPtr<PipelineState> Device::CreateGraphicsPipelineState(const GraphicsPipelineDesc& desc, std::string* errors) {
    auto fail = [errors](const std::string& message) {
        if (errors) *errors = message;
        return RefPtr<PipelineState>();
    };
    if (!desc.pVS || desc.pVS->GetDesc().ShaderType != SHADER_TYPE_VERTEX) return fail("no vertex shader");
    if (desc.pPS && desc.pPS->GetDesc().ShaderType != SHADER_TYPE_PIXEL) return fail("not a pixel shader");
    if (desc.NumRenderTargets > 1) return fail("at most one render target");

    RefPtr<PipelineState> pso(new PipelineState(desc));
    // Paired with NoError() at the end: the GL calls between are not checked one by one, so an
    // older error left standing would fail this pipeline.
    gl::ClearErrors();
    std::string linkErrors;
    if (!LinkProgram(pso->program_, *desc.pVS, desc.pPS.get(), linkErrors)) return fail(linkErrors);
    gl::Label(GL_PROGRAM, pso->program_, desc.Name);

    // Constant blocks and textures get slots in name order, so pipelines built from the same
    // shaders share one layout and accept each other's bindings.
    struct Found {
        std::string name;
        ShaderResourceVariable::Kind kind;
        GLuint index;
        GLint location;
        uint32_t stages;
    };
    std::vector<Found> blocks, textures;
    GLint count = 0;
    glGetProgramInterfaceiv(pso->program_, GL_UNIFORM_BLOCK, GL_ACTIVE_RESOURCES, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto index = static_cast<GLuint>(i);
        blocks.push_back({ResourceName(pso->program_, GL_UNIFORM_BLOCK, index), ShaderResourceVariable::Kind::ConstantBuffer,
                          index, -1, ReferencedStages(pso->program_, GL_UNIFORM_BLOCK, index)});
    }
    glGetProgramInterfaceiv(pso->program_, GL_UNIFORM, GL_ACTIVE_RESOURCES, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto index = static_cast<GLuint>(i);
        const GLenum props[3] = {GL_TYPE, GL_LOCATION, GL_BLOCK_INDEX};
        GLint values[3] = {0, -1, -1};
        glGetProgramResourceiv(pso->program_, GL_UNIFORM, index, 3, props, 3, nullptr, values);
        // Leaves out plain values, members of uniform blocks (block index other than -1) and
        // uniforms without a location, which can't be assigned a texture unit.
        if (!IsSamplerType(values[0]) || values[2] != -1 || values[1] < 0) continue;
        textures.push_back({ResourceName(pso->program_, GL_UNIFORM, index), ShaderResourceVariable::Kind::Texture, index,
                            values[1], ReferencedStages(pso->program_, GL_UNIFORM, index)});
    }
    auto byName = [](const Found& a, const Found& b) { return a.name < b.name; };
    std::sort(blocks.begin(), blocks.end(), byName);
    std::sort(textures.begin(), textures.end(), byName);

    const std::string suffix = desc.pPS ? desc.pPS->samplerSuffix_ : desc.pVS->samplerSuffix_;
    for (size_t slot = 0; slot < blocks.size(); ++slot) {
        const Found& f = blocks[slot];
        // f.index is GL's own number and is unaffected by the sort. If GL lists "Light" as 0 and
        // "Camera" as 1, Camera gets slot 0 through index 1.
        glUniformBlockBinding(pso->program_, f.index, static_cast<GLuint>(slot));
        pso->resources_.push_back({f.name, f.kind, static_cast<uint32_t>(slot), f.stages,
                                   VariableType(desc.ResourceLayout, f.name, f.stages)});
    }
    for (size_t slot = 0; slot < textures.size(); ++slot) {
        const Found& f = textures[slot];
        // The value of a sampler uniform is its texture unit. Units are counted apart from block
        // bindings, so both kinds start at slot 0.
        glProgramUniform1i(pso->program_, f.location, static_cast<GLint>(slot));
        pso->resources_.push_back({f.name, f.kind, static_cast<uint32_t>(slot), f.stages,
                                   VariableType(desc.ResourceLayout, f.name, f.stages)});
        SamplerDesc samplerDesc;  // textures without an immutable sampler: linear, wrapping
        samplerDesc.AddressU = samplerDesc.AddressV = samplerDesc.AddressW = TEXTURE_ADDRESS_WRAP;
        // An immutable sampler may be listed under either name: with the suffix "_sampler", both
        // "g_Tex" and "g_Tex_sampler" match texture "g_Tex". The first match in the list is taken.
        for (const ImmutableSamplerDesc& s : desc.ResourceLayout.ImmutableSamplers)
            if ((s.ShaderStages & f.stages) && (s.SamplerOrTextureName == f.name || s.SamplerOrTextureName == f.name + suffix)) {
                samplerDesc = s.Desc;
                break;
            }
        // Every texture adds exactly one sampler in slot order, so samplers_ shares its index with
        // the texture slots.
        pso->samplers_.push_back(CreateSampler(samplerDesc));
    }
    pso->staticBuffers_.resize(blocks.size());
    pso->staticTextures_.resize(textures.size());
    for (const PipelineState::Resource& r : pso->resources_) {
        // The key spells out names, kinds and slots: block "Camera" and texture "g_Tex" give
        // "Camera:b0;g_Tex:t0;". Equal keys mean equal slot layouts, while variable types are not
        // part of the key.
        pso->layoutKey_ += r.name + (r.kind == ShaderResourceVariable::Kind::Texture ? ":t" : ":b") +
                           std::to_string(r.slot) + ";";
        if (r.type != SHADER_RESOURCE_VARIABLE_TYPE_STATIC) continue;
        for (uint32_t stage : {uint32_t(SHADER_TYPE_VERTEX), uint32_t(SHADER_TYPE_PIXEL)})
            if (r.stages & stage)
                pso->staticVariables_.emplace(std::make_pair(stage, r.name),
                                              ShaderResourceVariable(r.kind, r.slot, &pso->staticBuffers_,
                                                                     &pso->staticTextures_));
    }

    glCreateVertexArrays(1, &pso->vao_);
    uint32_t stride = 0;
    for (const LayoutElement& e : desc.InputLayout) {
        if (e.NumComponents < 1 || e.NumComponents > 4) return fail("bad input layout element");
        // The attributes reach the shader as floats; with IsNormalized a byte of 255 arrives as
        // 1.0, otherwise as 255.0.
        const GLenum type = e.ValueType == VT_UINT8 ? GL_UNSIGNED_BYTE : e.ValueType == VT_UINT32 ? GL_UNSIGNED_INT : GL_FLOAT;
        const uint32_t size = e.NumComponents * (e.ValueType == VT_UINT8 ? 1u : 4u);
        glEnableVertexArrayAttrib(pso->vao_, e.InputIndex);
        glVertexArrayAttribFormat(pso->vao_, e.InputIndex, static_cast<GLint>(e.NumComponents), type,
                                  e.IsNormalized ? GL_TRUE : GL_FALSE, e.RelativeOffset);
        glVertexArrayAttribBinding(pso->vao_, e.InputIndex, 0);
        // All elements read from buffer binding 0 and so share one stride, the largest found.
        // Three floats at offset 0 end at 12 and three more at offset 12 end at 24, giving 24. A
        // nonzero Stride is used instead of the element's computed end.
        stride = std::max(stride, e.Stride ? e.Stride : e.RelativeOffset + size);
    }
    pso->stride_ = stride;
    if (!gl::NoError()) return fail("GL error while creating the pipeline state");
    return pso;
}

}  // namespace gfx
