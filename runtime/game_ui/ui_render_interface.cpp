/*
 * Draws the document layer's triangles and textures through the gfx device. Initialize builds two
 * pipelines that share a vertex shader and a constant buffer; after that, geometry and textures
 * are compiled into heap objects whose addresses serve as handles, with 0 for failure. Each draw
 * rewrites the constants, picks the pipeline by whether a texture is given, and clips to the
 * scissor region. The caller holds the handles and must give each back to the matching release
 * method, since ReleaseDeviceObjects does not free them.
 */
#include "runtime/game_ui/ui_render_interface.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <new>
#include <vector>

#include "core/render/shader_cache.h"
#include "gfx/texture_loader.h"

// Turns pixels with y downwards into clip space with y upwards. On an 800 x 600 surface the point
// (200, 150) becomes (-0.5, 0.5). The order of the constants must match the four floats that
// WriteConstants copies.
const char* const RenderInterface::VertexShader = R"(
cbuffer UIConstants
{
    float2 g_ScreenSize;
    float2 g_Translation;
};

struct VSInput
{
    float2 position : ATTRIB0;
    float4 colour : ATTRIB1;
    float2 uv : ATTRIB2;
};

struct PSInput
{
    float4 position : SV_Position;
    float4 colour : COLOR;
    float2 uv : TEXCOORD;
};

PSInput VS(VSInput input)
{
    PSInput output;
    float2 p = input.position + g_Translation;
    output.position = float4(p.x * 2.0 / g_ScreenSize.x - 1.0, 1.0 - p.y * 2.0 / g_ScreenSize.y, 0.0, 1.0);
    output.colour = input.colour;
    output.uv = input.uv;
    return output;
}
)";

// The sampler is tied to its texture by name: g_Texture plus the suffix "_sampler", which
// RequestOf and Initialize both pass on. Renaming one means renaming the other.
const char* const RenderInterface::PixelShader = R"(
Texture2D g_Texture;
SamplerState g_Texture_sampler;

struct PSInput
{
    float4 position : SV_Position;
    float4 colour : COLOR;
    float2 uv : TEXCOORD;
};

float4 PS(PSInput input) : SV_Target
{
    return g_Texture.Sample(g_Texture_sampler, input.uv) * input.colour;
}
)";

// The input keeps the unused uv so that it matches the output of the shared vertex shader.
const char* const RenderInterface::ColourPixelShader = R"(
struct PSInput
{
    float4 position : SV_Position;
    float4 colour : COLOR;
    float2 uv : TEXCOORD;
};

float4 PS(PSInput input) : SV_Target
{
    return input.colour;
}
)";

namespace {

struct ShaderText {
    const char* name;
    const char* entryPoint;
    gfx::SHADER_TYPE type;
    const char* source;
};

// Initialize picks these by index: 0 vertex, 1 textured, 2 plain colour. Keep the order.
const ShaderText kShaders[] = {
    {"RmlUi vertex shader", "VS", gfx::SHADER_TYPE_VERTEX, RenderInterface::VertexShader},
    {"RmlUi pixel shader", "PS", gfx::SHADER_TYPE_PIXEL, RenderInterface::PixelShader},
    {"RmlUi colour pixel shader", "PS", gfx::SHADER_TYPE_PIXEL, RenderInterface::ColourPixelShader},
};

// PrepareShaders and Initialize both build their requests here, so the early translation and the
// later creation ask for the same thing.
shaderCache::Request RequestOf(const ShaderText& text) {
    shaderCache::Request request;
    request.source = text.source;
    request.entryPoint = text.entryPoint;
    request.stage = text.type;
    request.samplerSuffix = "_sampler";
    return request;
}

// Document colours and texels are sRGB bytes already: the pipeline writes them as they are, so
// it is made for the linear counterpart of an sRGB surface format.
gfx::TEXTURE_FORMAT Unencoded(gfx::TEXTURE_FORMAT format) {
    switch (format) {
        case gfx::TEX_FORMAT_RGBA8_UNORM_SRGB: return gfx::TEX_FORMAT_RGBA8_UNORM;
        case gfx::TEX_FORMAT_BGRA8_UNORM_SRGB: return gfx::TEX_FORMAT_BGRA8_UNORM;
        default: return format;
    }
}

}  // namespace

RenderInterface::~RenderInterface() { ReleaseDeviceObjects(); }

// The translated text and any errors are dropped here. A shader that cannot be created shows up in
// Initialize, which then returns false.
void RenderInterface::PrepareShaders() {
    for (const ShaderText& text : kShaders) {
        std::string glsl, errors;
        shaderCache::Translate(RequestOf(text), {}, glsl, errors);
    }
}

// Can be called repeatedly, as resetting an empty pointer does nothing. Without the bindings
// RenderGeometry returns early, so later draws are skipped. The device and context pointers stay
// set.
void RenderInterface::ReleaseDeviceObjects() {
    constants_.reset();
    colourBinding_.reset();
    colourPipeline_.reset();
    binding_.reset();
    pipeline_.reset();
}

bool RenderInterface::Initialize(gfx::Device* device, gfx::Context* context, gfx::TEXTURE_FORMAT colourFormat,
                                 int width, int height) {
    // Nothing is changed when the arguments are refused. A later failure keeps what was made so
    // far until ReleaseDeviceObjects or the destructor runs.
    if (!device || !context || colourFormat == gfx::TEX_FORMAT_UNKNOWN || width < 1 || height < 1) return false;
    device_ = device;
    context_ = context;
    width_ = width;
    height_ = height;

    const auto shader = [&](const ShaderText& text) {
        gfx::ShaderCreateInfo info;
        info.Desc.Name = text.name;
        info.Desc.ShaderType = text.type;
        info.EntryPoint = text.entryPoint;
        info.Source = text.source;
        info.CombinedSamplerSuffix = "_sampler";
        std::string errors;
        return shaderCache::CreateShader(*device, info, RequestOf(text), {}, errors);
    };
    gfx::RefPtr<gfx::Shader> vs = shader(kShaders[0]);
    gfx::RefPtr<gfx::Shader> ps = shader(kShaders[1]);
    gfx::RefPtr<gfx::Shader> colourPs = shader(kShaders[2]);
    if (!vs || !ps || !colourPs) return false;

    gfx::BufferDesc constantsDesc;
    constantsDesc.Name = "RmlUi vertex constants";
    // Two float2 values, that is four floats of 4 bytes.
    constantsDesc.Size = 16;
    constantsDesc.BindFlags = gfx::BIND_UNIFORM_BUFFER;
    // Dynamic and writable by the CPU, because WriteConstants maps the buffer for each draw.
    constantsDesc.Usage = gfx::USAGE_DYNAMIC;
    constantsDesc.CPUAccessFlags = gfx::CPU_ACCESS_WRITE;
    constants_ = device->CreateBuffer(constantsDesc);
    if (!constants_) return false;

    gfx::GraphicsPipelineDesc desc;
    desc.Name = "RmlUi Diligent pipeline";
    desc.pVS = vs;
    desc.pPS = ps;
    desc.NumRenderTargets = 1;
    desc.RTVFormat = Unencoded(colourFormat);
    desc.DSVFormat = gfx::TEX_FORMAT_UNKNOWN;
    desc.BlendDesc.BlendEnable = true;
    // Source colours are already multiplied by their alpha, so they are added unscaled.
    // Half-opaque red (0.5, 0, 0, 0.5) over white gives 0.5 + 1 * 0.5 = 1 for red and 0 + 1 * 0.5
    // = 0.5 for green and blue.
    desc.BlendDesc.SrcBlend = desc.BlendDesc.SrcBlendAlpha = gfx::BLEND_FACTOR_ONE;
    desc.BlendDesc.DestBlend = desc.BlendDesc.DestBlendAlpha = gfx::BLEND_FACTOR_INV_SRC_ALPHA;
    desc.BlendDesc.BlendOp = desc.BlendDesc.BlendOpAlpha = gfx::BLEND_OPERATION_ADD;
    desc.BlendDesc.RenderTargetWriteMask = gfx::COLOR_MASK_ALL;
    // Triangles of either winding are drawn.
    desc.RasterizerDesc.CullMode = gfx::CULL_MODE_NONE;
    desc.RasterizerDesc.DepthClipEnable = true;
    // With the scissor test on, RenderGeometry has to set a rectangle even when the document asks
    // for no clipping.
    desc.RasterizerDesc.ScissorEnable = true;
    // No depth test: what is drawn later lies on top, so the order of the calls matters.
    desc.DepthStencilDesc.DepthEnable = false;
    desc.DepthStencilDesc.DepthWriteEnable = false;
    const auto element = [](uint32_t index, uint32_t components, gfx::VALUE_TYPE type, bool normalized,
                            uint32_t offset) {
        gfx::LayoutElement e;
        e.InputIndex = index;
        e.NumComponents = components;
        e.ValueType = type;
        e.IsNormalized = normalized;
        e.RelativeOffset = offset;
        e.Stride = sizeof(Vertex);
        return e;
    };
    // Offsets 0, 8 and 12 follow the 20-byte Vertex: two floats, four colour bytes, two floats.
    // Normalising maps a colour byte of 255 to 1.0. A change to Vertex must be repeated here and
    // in the shader inputs.
    desc.InputLayout = {element(0, 2, gfx::VT_FLOAT32, false, 0), element(1, 4, gfx::VT_UINT8, true, 8),
                        element(2, 2, gfx::VT_FLOAT32, false, 12)};
    desc.ResourceLayout.Variables = {
        {gfx::SHADER_TYPE_PIXEL, "g_Texture", gfx::SHADER_RESOURCE_VARIABLE_TYPE_MUTABLE}};
    gfx::SamplerDesc sampler;
    sampler.MinFilter = sampler.MagFilter = sampler.MipFilter = gfx::FILTER_TYPE_LINEAR;
    sampler.AddressU = sampler.AddressV = sampler.AddressW = gfx::TEXTURE_ADDRESS_CLAMP;
    sampler.MinLOD = 0;
    sampler.MaxLOD = FLT_MAX;
    desc.ResourceLayout.ImmutableSamplers = {{gfx::SHADER_TYPE_PIXEL, "g_Texture", sampler}};
    pipeline_ = device->CreateGraphicsPipelineState(desc);
    if (!pipeline_) return false;
    // Draws without a texture fetch no texel: on a software rasteriser the fetch is most of a
    // fill's cost.
    desc.Name = "RmlUi colour pipeline";
    // The rest of the description is reused, so both pipelines blend, clip and read vertices
    // alike. The resource layout is emptied because this shader has neither texture nor sampler.
    desc.pPS = colourPs;
    desc.ResourceLayout = {};
    colourPipeline_ = device->CreateGraphicsPipelineState(desc);
    if (!colourPipeline_) return false;

    // The constant buffer is a static variable of the pipeline, so it is set once here, before the
    // bindings are created. Draws then change its contents and leave the variable alone.
    for (gfx::PipelineState* pipeline : {pipeline_.get(), colourPipeline_.get()}) {
        gfx::ShaderResourceVariable* constantsVariable =
            pipeline->GetStaticVariableByName(gfx::SHADER_TYPE_VERTEX, "UIConstants");
        if (!constantsVariable) return false;
        constantsVariable->Set(constants_);
    }
    binding_ = pipeline_->CreateShaderResourceBinding(true);
    colourBinding_ = colourPipeline_->CreateShaderResourceBinding(true);
    if (!binding_ || !colourBinding_) return false;

    // A first write, so that a buffer that cannot be mapped fails the start-up and not a later
    // draw.
    return WriteConstants(0, 0);
}

bool RenderInterface::WriteConstants(float translationX, float translationY) {
    // Discarding gives the buffer fresh contents, so draws already recorded keep their own
    // translation. All four floats must therefore be written each time. The size is read here as
    // well, which is why SetSize needs no further call to take effect.
    void* memory = context_->MapBuffer(constants_.get(), gfx::MAP_WRITE, gfx::MAP_FLAG_DISCARD);
    if (!memory) return false;
    const float values[4] = {float(width_), float(height_), translationX, translationY};
    std::memcpy(memory, values, sizeof values);
    context_->UnmapBuffer(constants_.get());
    return true;
}

ui::CompiledGeometryHandle RenderInterface::CompileGeometry(std::span<const ui::Vertex> vertices,
                                                            std::span<const int> indices) {
    // Empty input also gives 0, the handle that RenderGeometry and ReleaseGeometry ignore. At the
    // limits the buffers take 1073741823 * 4 = 4294967292 and 214748364 * 20 = 4294967280 bytes,
    // both just below 2^32.
    if (indices.empty() || indices.size() > kMaxIndices || vertices.empty() || vertices.size() > kMaxVertices ||
        !device_)
        return 0;
    std::vector<Vertex> converted;
    std::vector<std::uint32_t> converted32;
    // Running out of memory becomes the handle 0 and does not reach the document layer as an
    // exception.
    try {
        converted.resize(vertices.size());
        converted32.resize(indices.size());
    } catch (const std::bad_alloc&) {
        return 0;
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        const ui::Vertex& v = vertices[i];
        converted[i] = Vertex{{v.position.x, v.position.y},
                              {v.colour.red, v.colour.green, v.colour.blue, v.colour.alpha},
                              {v.tex_coord.x, v.tex_coord.y}};
    }
    for (size_t i = 0; i < indices.size(); ++i) {
        // One bad index refuses the whole geometry, since the GPU would read past the vertex
        // buffer. With 4 vertices, 3 passes while 4 and -1 do not.
        if (indices[i] < 0 || static_cast<size_t>(indices[i]) >= vertices.size()) return 0;
        converted32[i] = static_cast<std::uint32_t>(indices[i]);
    }
    // From here the object belongs to whoever holds the handle, until ReleaseGeometry deletes it.
    auto* geometry = new (std::nothrow) Geometry;
    if (!geometry) return 0;
    gfx::BufferDesc vbDesc;
    vbDesc.Name = "RmlUi vertex buffer";
    vbDesc.Size = converted.size() * sizeof(Vertex);
    vbDesc.BindFlags = gfx::BIND_VERTEX_BUFFER;
    vbDesc.Usage = gfx::USAGE_IMMUTABLE;
    gfx::BufferData vbData{converted.data(), vbDesc.Size};
    geometry->vertexBuffer = device_->CreateBuffer(vbDesc, &vbData);
    gfx::BufferDesc ibDesc;
    ibDesc.Name = "RmlUi index buffer";
    ibDesc.Size = converted32.size() * sizeof(std::uint32_t);
    ibDesc.BindFlags = gfx::BIND_INDEX_BUFFER;
    ibDesc.Usage = gfx::USAGE_IMMUTABLE;
    gfx::BufferData ibData{converted32.data(), ibDesc.Size};
    // The index buffer is tried only once the vertex buffer exists. If either is missing, the
    // delete below also drops the one that was made.
    if (geometry->vertexBuffer) geometry->indexBuffer = device_->CreateBuffer(ibDesc, &ibData);
    if (!geometry->vertexBuffer || !geometry->indexBuffer) {
        delete geometry;
        return 0;
    }
    geometry->indexCount = static_cast<std::uint32_t>(converted32.size());
    return reinterpret_cast<ui::CompiledGeometryHandle>(geometry);
}

void RenderInterface::RenderGeometry(ui::CompiledGeometryHandle handle, ui::Vector2f translation,
                                     ui::TextureHandle textureHandle) {
    auto* geometry = reinterpret_cast<Geometry*>(handle);
    auto* texture = reinterpret_cast<Texture*>(textureHandle);
    // A texture handle of 0 is valid and means plain colours; a texture object without a view is
    // refused.
    if (!geometry || !geometry->vertexBuffer || !geometry->indexBuffer || (texture && !texture->view) || !context_ ||
        !binding_ || !colourBinding_)
        return;
    if (!WriteConstants(translation.x, translation.y)) return;
    if (texture) {
        gfx::ShaderResourceVariable* variable = binding_->GetVariableByName(gfx::SHADER_TYPE_PIXEL, "g_Texture");
        if (!variable) return;
        // One binding serves all textured draws, so each draw has to replace the texture set by
        // the one before.
        variable->Set(texture->view, gfx::SET_SHADER_RESOURCE_FLAG_ALLOW_OVERWRITE);
    }
    context_->SetPipelineState(texture ? pipeline_.get() : colourPipeline_.get());
    context_->SetVertexBuffer(geometry->vertexBuffer.get(), 0);
    context_->SetIndexBuffer(geometry->indexBuffer.get(), 0);
    context_->CommitShaderResources(texture ? binding_.get() : colourBinding_.get());
    // The region is cut to the surface: on a width of 800, left -10 and right 900 become 0 and
    // 800. A region from 900 to 1000 becomes left 900 and right 800, which is empty, and the draw
    // is skipped.
    gfx::Rect rect{0, 0, width_, height_};
    if (scissorOn_)
        rect = gfx::Rect{std::max(scissor_.left, 0), std::max(scissor_.top, 0), std::min(scissor_.right, width_),
                         std::min(scissor_.bottom, height_)};
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    context_->SetScissorRect(rect, static_cast<uint32_t>(width_), static_cast<uint32_t>(height_));
    context_->DrawIndexed(geometry->indexCount);
}

void RenderInterface::ReleaseGeometry(ui::CompiledGeometryHandle handle) {
    auto* geometry = reinterpret_cast<Geometry*>(handle);
    if (!geometry) return;
    geometry->indexBuffer.reset();
    geometry->vertexBuffer.reset();
    delete geometry;
}

// The size is written only on success, from the texture as it was loaded. On failure the caller's
// value stays as it was.
ui::TextureHandle RenderInterface::LoadTexture(ui::Vector2i& size, const std::string& source) {
    if (!device_ || source.empty()) return 0;
    auto* texture = new (std::nothrow) Texture;
    if (!texture) return 0;
    gfx::TextureLoadInfo info;  // immutable, shader resource, mipmaps, not sRGB
    info.PremultiplyAlpha = true;  // blending takes premultiplied colours
    texture->texture = gfx::CreateTextureFromFile(source.c_str(), info, *device_);
    if (texture->texture) texture->view = texture->texture->GetDefaultView(gfx::TEXTURE_VIEW_SHADER_RESOURCE);
    // The view also stays null when the texture itself could not be created, so this one test
    // covers both failures.
    if (!texture->view) {
        delete texture;
        return 0;
    }
    size = ui::Vector2i{static_cast<int>(texture->texture->GetDesc().Width),
                        static_cast<int>(texture->texture->GetDesc().Height)};
    return reinterpret_cast<ui::TextureHandle>(texture);
}

// The product is formed in 64 bits, as 65536 x 65536 x 4 would wrap to 0 in 32. A 2 x 2 image
// needs 16 bytes; surplus bytes are ignored. Unlike in LoadTexture nothing is multiplied by alpha
// here, so the pixels must arrive premultiplied to suit the blending.
ui::TextureHandle RenderInterface::GenerateTexture(std::span<const std::uint8_t> source, ui::Vector2i size) {
    if (size.x <= 0 || size.y <= 0 || !device_ ||
        source.size() < static_cast<std::uint64_t>(size.x) * static_cast<std::uint64_t>(size.y) * 4)
        return 0;
    auto* texture = new (std::nothrow) Texture;
    if (!texture) return 0;
    gfx::TextureDesc desc;
    desc.Name = "RmlUi generated texture";
    desc.Width = static_cast<uint32_t>(size.x);
    desc.Height = static_cast<uint32_t>(size.y);
    desc.MipLevels = 1;
    desc.Format = gfx::TEX_FORMAT_RGBA8_UNORM;
    desc.BindFlags = gfx::BIND_SHADER_RESOURCE;
    desc.Usage = gfx::USAGE_IMMUTABLE;
    // Rows lie directly after one another: a width of 3 gives a stride of 12 bytes, with no
    // padding.
    gfx::TextureSubResData level{source.data(), static_cast<uint64_t>(size.x) * 4};
    gfx::TextureData data{&level, 1};
    texture->texture = device_->CreateTexture(desc, &data);
    if (texture->texture) texture->view = texture->texture->GetDefaultView(gfx::TEXTURE_VIEW_SHADER_RESOURCE);
    if (!texture->view) {
        delete texture;
        return 0;
    }
    return reinterpret_cast<ui::TextureHandle>(texture);
}

// Drops this object's references to the view and then the texture. The handle is a plain address,
// so it must not be used again afterwards; 0 is ignored.
void RenderInterface::ReleaseTexture(ui::TextureHandle handle) {
    auto* texture = reinterpret_cast<Texture*>(handle);
    if (!texture) return;
    texture->view.reset();
    texture->texture.reset();
    delete texture;
}
