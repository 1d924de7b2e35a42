// Renderer set-up and shutdown: shaders, pipeline states, constants, bindings.
#include <iostream>
#include <string>

#include "core/render/pipeline.h"
#include "core/render/shader_cache.h"

namespace pipeline {

namespace {

// Both paths are relative to the shaderRoot given to Initialize and PrepareShaders, because they
// are read through a factory created for that root.
constexpr const char* kSceneShaderFile = "Shaders/shader.hlsl";
constexpr const char* kShadowShaderFile = "Shaders/shadow.hlsl";

// Compiler messages span lines; the diagnostic stays on one.
std::string OneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    // The size is read again on each pass because replacing one newline by " | " makes the text
    // two characters longer. For example "a\r\nb\n" first loses its last newline, then becomes "a
    // | b": the carriage return turns into a space and the inner newline into the separator.
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') text.replace(i, 1, " | ");
        else if (text[i] == '\r') text[i] = ' ';
    }
    return text;
}

// One entry point of a shader file of the installation.
struct ShaderFile {
    // Serves both as the path to read and as the source name in the cache key, so renaming a
    // shader file also changes its cache entry.
    const char* file;
    const char* entryPoint;
    gfx::SHADER_TYPE type;
    // Used as the shader's name on the device and in the failure message; it takes no part in the
    // cache key.
    const char* name;
};

constexpr ShaderFile kSceneVS{kSceneShaderFile, "VS", gfx::SHADER_TYPE_VERTEX, "Vertex shader"};
constexpr ShaderFile kScenePS{kSceneShaderFile, "PS", gfx::SHADER_TYPE_PIXEL, "Pixel shader"};
constexpr ShaderFile kOutlinePS{kSceneShaderFile, "PSOutline", gfx::SHADER_TYPE_PIXEL,
                                "Selection outline pixel shader"};
constexpr ShaderFile kShadowVS{kShadowShaderFile, "VS", gfx::SHADER_TYPE_VERTEX, "Shadow depth vertex shader"};

// The file's text as a translation request; false when the file cannot be read.
bool ReadRequest(const gfx::ShaderSourceFactory& factory, const ShaderFile& s, shaderCache::Request& request) {
    // Every field set here becomes part of the cache key. CreateShaderFromFile and PrepareShaders
    // both build their requests through this function, so a shader prepared early is found again
    // later under the same key.
    request.sourceName = s.file;
    request.entryPoint = s.entryPoint;
    request.stage = s.type;
    request.samplerSuffix = "_sampler";
    return factory.Read(s.file, request.source);
}

// The lambda holds its own reference to the factory. shaderCache::CreateShader copies the reader
// into the shader's Retranslate callback, so the reader can outlive the call that made it.
gfx::IncludeReader IncludesOf(const RefPtr<gfx::ShaderSourceFactory>& factory) {
    return [factory](const std::string& path, std::string& text) { return factory->Read(path, text); };
}

// Reads, translates and compiles one entry point. On failure it prints one line to stderr and
// returns an empty pointer, so callers only test the result.
RefPtr<gfx::Shader> CreateShaderFromFile(gfx::Device& device, const RefPtr<gfx::ShaderSourceFactory>& factory,
                                         const ShaderFile& s) {
    gfx::ShaderCreateInfo ci;
    ci.Desc.Name = s.name;
    ci.Desc.ShaderType = s.type;
    ci.EntryPoint = s.entryPoint;
    ci.FilePath = s.file;
    ci.pShaderSourceStreamFactory = factory;
    // Has to be the same suffix as in ReadRequest, which is the one the translator is given.
    ci.CombinedSamplerSuffix = "_sampler";
    // Preset for the case where ReadRequest fails: CreateShader is then not called, and this text
    // is what gets printed.
    std::string errors = std::string("cannot read shader file ") + s.file;
    shaderCache::Request request;
    RefPtr<gfx::Shader> shader;
    if (ReadRequest(*factory, s, request)) shader = shaderCache::CreateShader(device, ci, request, IncludesOf(factory), errors);
    if (!shader)
        std::cerr << "Failed to create shader \"" << s.name << "\" (" << s.file << ", " << s.entryPoint
                  << "): " << OneLine(errors) << std::endl;
    return shader;
}

// Like CreateShaderFromFile, reports a failure itself and returns an empty pointer.
RefPtr<gfx::PipelineState> CreatePipeline(gfx::Device& device, const gfx::GraphicsPipelineDesc& desc) {
    std::string errors;
    RefPtr<gfx::PipelineState> pso = device.CreateGraphicsPipelineState(desc, &errors);
    if (!pso) std::cerr << "Failed to create pipeline state \"" << desc.Name << "\": " << OneLine(errors) << std::endl;
    return pso;
}

// Describes Vertex as three float attributes: position (3), color (3) and uv (2), at input indices
// 0, 1 and 2. Offsets and stride are taken from the struct, so reordering its members is followed
// here, but changing a member's component count needs an edit to the components array.
std::vector<gfx::LayoutElement> LitInputLayout() {
    std::vector<gfx::LayoutElement> layout(3);
    const uint32_t components[3] = {3, 3, 2};
    const uint32_t offsets[3] = {offsetof(Vertex, position), offsetof(Vertex, color), offsetof(Vertex, uv)};
    for (uint32_t i = 0; i < 3; ++i) {
        layout[i].InputIndex = i;
        layout[i].NumComponents = components[i];
        layout[i].ValueType = gfx::VT_FLOAT32;
        layout[i].IsNormalized = false;
        layout[i].RelativeOffset = offsets[i];
        layout[i].Stride = sizeof(Vertex);
    }
    return layout;
}

// One filter serves minifying, magnifying and mip selection, and one address mode serves all three
// axes. MaxLOD is left unbounded so that no mip level of a texture is cut off.
gfx::SamplerDesc ImmutableSampler(gfx::FILTER_TYPE filter, gfx::TEXTURE_ADDRESS_MODE address) {
    gfx::SamplerDesc s;
    s.MinFilter = s.MagFilter = s.MipFilter = filter;
    s.AddressU = s.AddressV = s.AddressW = address;
    s.ComparisonFunc = gfx::COMPARISON_FUNC_NEVER;
    s.MipLODBias = 0;
    s.MinLOD = 0;
    s.MaxLOD = FLT_MAX;
    return s;
}

// A depth-only pipeline: it has no pixel shader and no colour target. Its depth format must stay
// equal to the format EnsureShadowMap gives the shadow map.
gfx::GraphicsPipelineDesc ShadowPipelineDesc(const RefPtr<gfx::Shader>& vs) {
    gfx::GraphicsPipelineDesc d;
    d.Name = "Directional shadow depth PSO";
    d.pVS = vs;
    // Only the position is read, but the stride is that of a whole Vertex, so the same vertex
    // buffers work for the shadow and lit passes. Offset 0 relies on position being the first
    // member of Vertex.
    gfx::LayoutElement position;
    position.InputIndex = 0;
    position.NumComponents = 3;
    position.RelativeOffset = 0;
    position.Stride = sizeof(Vertex);
    d.InputLayout = {position};
    d.NumRenderTargets = 0;
    d.DSVFormat = gfx::TEX_FORMAT_D16_UNORM;
    // Faces turned away from the light write depth too, so a flat or open mesh casts a shadow from
    // either side.
    d.RasterizerDesc.CullMode = gfx::CULL_MODE_NONE;
    d.DepthStencilDesc = {true, true, gfx::COMPARISON_FUNC_LESS};
    d.ResourceLayout.DefaultVariableType = gfx::SHADER_RESOURCE_VARIABLE_TYPE_STATIC;
    return d;
}

// The base description of the scene pipelines. Initialize copies it for the transparent pipeline
// and copies that one for the outline, so a change here reaches all three unless it is overridden
// there.
gfx::GraphicsPipelineDesc LitPipelineDesc(const RefPtr<gfx::Shader>& vs, const RefPtr<gfx::Shader>& ps,
                                          gfx::TEXTURE_FORMAT colorFormat, gfx::TEXTURE_FORMAT depthFormat) {
    gfx::GraphicsPipelineDesc d;
    d.Name = "Lit scene with directional shadows PSO";
    d.pVS = vs;
    d.pPS = ps;
    d.InputLayout = LitInputLayout();
    d.NumRenderTargets = 1;
    d.RTVFormat = colorFormat;
    d.DSVFormat = depthFormat;
    d.RasterizerDesc.CullMode = gfx::CULL_MODE_BACK;
    d.RasterizerDesc.FrontCounterClockwise = false;
    d.DepthStencilDesc = {true, true, gfx::COMPARISON_FUNC_LESS};
    // Variables not listed below, such as "Constants", are static: they are set once on the
    // pipeline and shared by its bindings. The two textures are mutable so that each binding can
    // carry its own.
    d.ResourceLayout.DefaultVariableType = gfx::SHADER_RESOURCE_VARIABLE_TYPE_STATIC;
    d.ResourceLayout.Variables = {
        {gfx::SHADER_TYPE_PIXEL, "g_ShadowMap", gfx::SHADER_RESOURCE_VARIABLE_TYPE_MUTABLE},
        {gfx::SHADER_TYPE_PIXEL, "g_Texture", gfx::SHADER_RESOURCE_VARIABLE_TYPE_MUTABLE},
    };
    // The shadow map is read with point filtering, so depths of neighbouring texels are not
    // averaged, and clamping gives coordinates beyond the border the edge texel. Material textures
    // wrap, so a u of 1.25 samples at 0.25 and the image repeats.
    d.ResourceLayout.ImmutableSamplers = {
        {gfx::SHADER_TYPE_PIXEL, "g_ShadowMap", ImmutableSampler(gfx::FILTER_TYPE_POINT, gfx::TEXTURE_ADDRESS_CLAMP)},
        {gfx::SHADER_TYPE_PIXEL, "g_Texture", ImmutableSampler(gfx::FILTER_TYPE_LINEAR, gfx::TEXTURE_ADDRESS_WRAP)},
    };
    return d;
}

// Colour becomes source * a + target * (1 - a). Alpha uses factor ONE for the source so that an
// opaque target stays opaque: with a = 0.5 over a target alpha of 1 the result is 0.5 + 0.5 = 1,
// where SRC_ALPHA would give 0.25 + 0.5 = 0.75.
void EnableAlphaBlending(gfx::GraphicsPipelineDesc& d) {
    gfx::RenderTargetBlendDesc& b = d.BlendDesc;
    b.BlendEnable = true;
    b.SrcBlend = gfx::BLEND_FACTOR_SRC_ALPHA;
    b.DestBlend = gfx::BLEND_FACTOR_INV_SRC_ALPHA;
    b.BlendOp = gfx::BLEND_OPERATION_ADD;
    b.SrcBlendAlpha = gfx::BLEND_FACTOR_ONE;
    b.DestBlendAlpha = gfx::BLEND_FACTOR_INV_SRC_ALPHA;
    b.BlendOpAlpha = gfx::BLEND_OPERATION_ADD;
}

}  // namespace

// Sets a pixel shader texture of a binding and returns false for a null binding, a null view or an
// unknown name. It passes no overwrite flag, so it is meant for the first set on a new binding;
// BindShadowMap replaces a view that is already there.
bool SetTextureBinding(gfx::ShaderResourceBinding* srb, const char* name, const RefPtr<gfx::TextureView>& view) {
    if (!srb || !view) return false;
    gfx::ShaderResourceVariable* variable = srb->GetVariableByName(gfx::SHADER_TYPE_PIXEL, name);
    if (!variable) return false;
    variable->Set(view);
    return true;
}

// Builds everything in dependency order: shaders, textures, pipelines, the constant buffer, then
// the bindings that join them. Any failure before the material textures returns an empty pointer,
// while statics filled up to that point stay set until Shutdown. The lit pipeline is not kept in a
// static; the caller receives it.
RefPtr<gfx::PipelineState> Initialize(gfx::Device* device, gfx::TEXTURE_FORMAT colorFormat,
                                      gfx::TEXTURE_FORMAT depthFormat, const char* shaderRoot,
                                      const std::vector<materialProp>& materials) {
    if (!device || !shaderRoot || !*shaderRoot) return {};
    RefPtr<gfx::ShaderSourceFactory> factory = gfx::CreateShaderSourceFactory(shaderRoot);
    if (!factory) return {};

    RefPtr<gfx::Shader> vs = CreateShaderFromFile(*device, factory, kSceneVS);
    if (!vs) return {};
    RefPtr<gfx::Shader> ps = CreateShaderFromFile(*device, factory, kScenePS);
    if (!ps) return {};
    RefPtr<gfx::Shader> outlinePs = CreateShaderFromFile(*device, factory, kOutlinePS);
    if (!outlinePs) return {};

    const bool player = s_Variant == Variant::Player;
    // The textures must exist before the bindings further down, because SetTextureBinding refuses
    // a null view.
    if (!EnsureShadowMap(device)) return {};
    // Only one checker texture is created, and the choice must agree with the view bound to s_SRB
    // below: the fallback texture for the player, the error texture otherwise.
    if (player ? !EnsureFallbackTexture(device) : !EnsureErrorTexture(device)) return {};
    if (!EnsureSolidTexture(device)) return {};

    RefPtr<gfx::Shader> shadowVs = CreateShaderFromFile(*device, factory, kShadowVS);
    if (!shadowVs) return {};

    s_ShadowPSO = CreatePipeline(*device, ShadowPipelineDesc(shadowVs));
    if (!s_ShadowPSO) return {};
    const gfx::GraphicsPipelineDesc litDesc = LitPipelineDesc(vs, ps, colorFormat, depthFormat);
    RefPtr<gfx::PipelineState> lit = CreatePipeline(*device, litDesc);
    if (!lit) return {};

    gfx::GraphicsPipelineDesc transparentDesc = litDesc;
    transparentDesc.Name = "Transparent lit scene PSO";
    // Depth is still tested, so opaque objects hide transparent ones, but it is not written: a
    // transparent surface would otherwise reject whatever is drawn behind it afterwards.
    transparentDesc.DepthStencilDesc.DepthWriteEnable = false;
    EnableAlphaBlending(transparentDesc);
    s_TransparentPSO = CreatePipeline(*device, transparentDesc);
    if (!s_TransparentPSO) return {};

    // Starts from the transparent description, so the outline inherits alpha blending and disabled
    // depth writes.
    gfx::GraphicsPipelineDesc outlineDesc = transparentDesc;
    outlineDesc.Name = "Selected object outline PSO";
    outlineDesc.pPS = outlinePs;
    outlineDesc.RasterizerDesc.CullMode = gfx::CULL_MODE_NONE;
    // LESS_EQUAL lets outline fragments pass at exactly the depth already stored, which LESS would
    // reject.
    outlineDesc.DepthStencilDesc.DepthFunc = gfx::COMPARISON_FUNC_LESS_EQUAL;
    // The two lit textures and their samplers are dropped, so what the outline shader uses falls
    // under the static default.
    outlineDesc.ResourceLayout.Variables.clear();
    outlineDesc.ResourceLayout.ImmutableSamplers.clear();
    s_OutlinePSO = CreatePipeline(*device, outlineDesc);
    if (!s_OutlinePSO) return {};

    gfx::BufferDesc constants;
    constants.Name = "Object constants";
    constants.Size = sizeof(ObjectConstants);
    constants.BindFlags = gfx::BIND_UNIFORM_BUFFER;
    constants.Usage = gfx::USAGE_DEFAULT;
    constants.CPUAccessFlags = gfx::CPU_ACCESS_NONE;
    s_ObjectBuffer = device->CreateBuffer(constants);
    if (!s_ObjectBuffer) return {};

    // One buffer feeds every stage of all four pipelines; the shadow pipeline has only a vertex
    // stage. Every lookup is checked before the first Set, so a stage without a "Constants"
    // variable makes Initialize fail.
    gfx::ShaderResourceVariable* constantVariables[] = {
        lit->GetStaticVariableByName(gfx::SHADER_TYPE_VERTEX, "Constants"),
        lit->GetStaticVariableByName(gfx::SHADER_TYPE_PIXEL, "Constants"),
        s_TransparentPSO->GetStaticVariableByName(gfx::SHADER_TYPE_VERTEX, "Constants"),
        s_TransparentPSO->GetStaticVariableByName(gfx::SHADER_TYPE_PIXEL, "Constants"),
        s_OutlinePSO->GetStaticVariableByName(gfx::SHADER_TYPE_VERTEX, "Constants"),
        s_OutlinePSO->GetStaticVariableByName(gfx::SHADER_TYPE_PIXEL, "Constants"),
        s_ShadowPSO->GetStaticVariableByName(gfx::SHADER_TYPE_VERTEX, "Constants"),
    };
    for (gfx::ShaderResourceVariable* v : constantVariables)
        if (!v) return {};
    for (gfx::ShaderResourceVariable* v : constantVariables) v->Set(s_ObjectBuffer);

    // Two bindings of the lit pipeline differ only in "g_Texture": s_SRB shows the checker,
    // s_ColorSRB the white texel.
    s_SRB = lit->CreateShaderResourceBinding(true);
    s_ColorSRB = lit->CreateShaderResourceBinding(true);
    s_ShadowSRB = s_ShadowPSO->CreateShaderResourceBinding(true);
    s_OutlineSRB = s_OutlinePSO->CreateShaderResourceBinding(true);
    if (!s_SRB || !s_ColorSRB || !s_ShadowSRB || !s_OutlineSRB) return {};

    if (!SetTextureBinding(s_SRB.get(), "g_ShadowMap", s_ShadowMapSRV) ||
        !SetTextureBinding(s_SRB.get(), "g_Texture", player ? s_FallbackTextureSRV : s_ErrorTextureSRV))
        return {};
    if (!SetTextureBinding(s_ColorSRB.get(), "g_ShadowMap", s_ShadowMapSRV) ||
        !SetTextureBinding(s_ColorSRB.get(), "g_Texture", s_SolidTextureSRV))
        return {};

    // Needs the shadow map view and the lit pipeline from above. Its failures do not fail
    // Initialize: a material whose texture cannot be loaded is left without a binding.
    EnsureMaterialTextures(device, lit, materials);
    return lit;
}

// Fills the shader cache without needing a device, so a later Initialize with the same root can
// skip translation. Results and errors are dropped here; CreateShaderFromFile makes the same
// request again and reports what fails.
void PrepareShaders(const char* shaderRoot) {
    if (!shaderRoot || !*shaderRoot) return;
    const RefPtr<gfx::ShaderSourceFactory> factory = gfx::CreateShaderSourceFactory(shaderRoot);
    for (const ShaderFile& s : {kSceneVS, kScenePS, kOutlinePS, kShadowVS}) {
        shaderCache::Request request;
        std::string glsl, errors;
        if (ReadRequest(*factory, s, request)) shaderCache::Translate(request, IncludesOf(factory), glsl, errors);
    }
}

// Releases the shared objects and empties the tables, after which the Ensure functions find no
// view and create their textures anew. The lit pipeline returned by Initialize is not among them
// and stays with its holder.
void Shutdown() {
    s_MeshBuffers.clear();
    s_BuiltinMeshes.clear();
    s_SizedMeshes.clear();
    s_InvalidMeshIds.clear();
    s_InvalidBuiltinTypes.clear();
    s_MaterialTextures.clear();
    s_MaterialBatchCache.clear();
    s_ShadowSRB.reset();
    s_SRB.reset();
    s_ColorSRB.reset();
    s_OutlineSRB.reset();
    s_ShadowPSO.reset();
    s_TransparentPSO.reset();
    s_OutlinePSO.reset();
    s_OutlineVertexBuffer.reset();
    // The capacity describes the buffer just released, so the two are reset together.
    s_OutlineVertexCapacity = 0;
    s_ShadowMapSRV.reset();
    s_ShadowMapDSV.reset();
    s_ShadowMap.reset();
    s_ObjectBuffer.reset();
    s_ErrorTextureSRV.reset();
    s_ErrorTex.reset();
    s_SolidTextureSRV.reset();
    s_SolidTex.reset();
    s_FallbackTextureSRV.reset();
    s_FallbackTexture.reset();
    // With the size at 0, a failing EnsureShadowMap no longer writes an old size back into
    // windowState::shadowMap.
    s_ShadowMapSize = 0;
}

}  // namespace pipeline
