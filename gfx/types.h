// Basic types of the rendering device: reference-counted objects, formats, flags and the
// descriptions of the objects the device creates.
#pragma once

#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gfx {

// Device objects are shared and released when the last reference goes.
template <class T>
using RefPtr = std::shared_ptr<T>;

enum TEXTURE_FORMAT : uint32_t {
    TEX_FORMAT_UNKNOWN = 0,
    TEX_FORMAT_RGBA8_UNORM,
    TEX_FORMAT_RGBA8_UNORM_SRGB,
    TEX_FORMAT_D16_UNORM,
    TEX_FORMAT_D24_UNORM_S8_UINT,
    TEX_FORMAT_D32_FLOAT,
    TEX_FORMAT_R8_UNORM,
    TEX_FORMAT_RG8_UNORM,
    TEX_FORMAT_BGRA8_UNORM,
    TEX_FORMAT_BGRA8_UNORM_SRGB,
    TEX_FORMAT_RGBA16_FLOAT,
    TEX_FORMAT_RGBA32_FLOAT,
    TEX_FORMAT_BC1_UNORM,
    TEX_FORMAT_BC1_UNORM_SRGB,
    TEX_FORMAT_BC2_UNORM,
    TEX_FORMAT_BC2_UNORM_SRGB,
    TEX_FORMAT_BC3_UNORM,
    TEX_FORMAT_BC3_UNORM_SRGB,
    TEX_FORMAT_BC4_UNORM,
    TEX_FORMAT_BC5_UNORM,
    TEX_FORMAT_BC7_UNORM,
    TEX_FORMAT_BC7_UNORM_SRGB,
};

enum SHADER_TYPE : uint32_t {
    SHADER_TYPE_UNKNOWN = 0,
    SHADER_TYPE_VERTEX = 1,
    SHADER_TYPE_PIXEL = 2,
};
inline SHADER_TYPE operator|(SHADER_TYPE a, SHADER_TYPE b) { return SHADER_TYPE(uint32_t(a) | uint32_t(b)); }

enum SURFACE_TRANSFORM : uint32_t {
    SURFACE_TRANSFORM_OPTIMAL = 0,
    SURFACE_TRANSFORM_IDENTITY,
};

enum BIND_FLAGS : uint32_t {
    BIND_NONE = 0,
    BIND_VERTEX_BUFFER = 1,
    BIND_INDEX_BUFFER = 2,
    BIND_UNIFORM_BUFFER = 4,
    BIND_SHADER_RESOURCE = 8,
    BIND_RENDER_TARGET = 16,
    BIND_DEPTH_STENCIL = 32,
};
inline BIND_FLAGS operator|(BIND_FLAGS a, BIND_FLAGS b) { return BIND_FLAGS(uint32_t(a) | uint32_t(b)); }

enum USAGE : uint32_t {
    USAGE_IMMUTABLE = 0,  // initial data only
    USAGE_DEFAULT,        // written with Context::UpdateBuffer
    USAGE_DYNAMIC,        // written with Context::MapBuffer (discard)
};

enum CPU_ACCESS_FLAGS : uint32_t {
    CPU_ACCESS_NONE = 0,
    CPU_ACCESS_WRITE = 1,
};

enum MAP_TYPE : uint32_t { MAP_WRITE = 1 };
enum MAP_FLAGS : uint32_t { MAP_FLAG_NONE = 0, MAP_FLAG_DISCARD = 1 };

enum TEXTURE_VIEW_TYPE : uint32_t {
    TEXTURE_VIEW_SHADER_RESOURCE = 0,
    TEXTURE_VIEW_RENDER_TARGET,
    TEXTURE_VIEW_DEPTH_STENCIL,
};

enum VALUE_TYPE : uint32_t { VT_FLOAT32 = 0, VT_UINT8, VT_UINT32 };

enum FILTER_TYPE : uint32_t {
    FILTER_TYPE_POINT = 0,
    FILTER_TYPE_LINEAR,
    FILTER_TYPE_COMPARISON_POINT,   // a comparison sampler: the shader samples a depth texture with SampleCmp
    FILTER_TYPE_COMPARISON_LINEAR,
};

enum TEXTURE_ADDRESS_MODE : uint32_t {
    TEXTURE_ADDRESS_WRAP = 0,
    TEXTURE_ADDRESS_MIRROR,
    TEXTURE_ADDRESS_CLAMP,
    TEXTURE_ADDRESS_BORDER,
};

enum COMPARISON_FUNCTION : uint32_t {
    COMPARISON_FUNC_NEVER = 0,
    COMPARISON_FUNC_LESS,
    COMPARISON_FUNC_EQUAL,
    COMPARISON_FUNC_LESS_EQUAL,
    COMPARISON_FUNC_GREATER,
    COMPARISON_FUNC_NOT_EQUAL,
    COMPARISON_FUNC_GREATER_EQUAL,
    COMPARISON_FUNC_ALWAYS,
};

enum BLEND_FACTOR : uint32_t {
    BLEND_FACTOR_ZERO = 0,
    BLEND_FACTOR_ONE,
    BLEND_FACTOR_SRC_COLOR,
    BLEND_FACTOR_INV_SRC_COLOR,
    BLEND_FACTOR_SRC_ALPHA,
    BLEND_FACTOR_INV_SRC_ALPHA,
    BLEND_FACTOR_DEST_ALPHA,
    BLEND_FACTOR_INV_DEST_ALPHA,
    BLEND_FACTOR_DEST_COLOR,
    BLEND_FACTOR_INV_DEST_COLOR,
};

enum BLEND_OPERATION : uint32_t {
    BLEND_OPERATION_ADD = 0,
    BLEND_OPERATION_SUBTRACT,
    BLEND_OPERATION_REV_SUBTRACT,
    BLEND_OPERATION_MIN,
    BLEND_OPERATION_MAX,
};

enum COLOR_MASK : uint8_t {
    COLOR_MASK_NONE = 0,
    COLOR_MASK_RED = 1,
    COLOR_MASK_GREEN = 2,
    COLOR_MASK_BLUE = 4,
    COLOR_MASK_ALPHA = 8,
    COLOR_MASK_ALL = 15,
};

enum CULL_MODE : uint32_t { CULL_MODE_NONE = 0, CULL_MODE_FRONT, CULL_MODE_BACK };

enum SHADER_RESOURCE_VARIABLE_TYPE : uint32_t {
    SHADER_RESOURCE_VARIABLE_TYPE_STATIC = 0,  // set once in the pipeline state
    SHADER_RESOURCE_VARIABLE_TYPE_MUTABLE,     // set per shader-resource binding
};

enum SET_SHADER_RESOURCE_FLAGS : uint32_t {
    SET_SHADER_RESOURCE_FLAG_NONE = 0,
    SET_SHADER_RESOURCE_FLAG_ALLOW_OVERWRITE = 1,  // replace a resource that is already bound
};

struct SwapChainDesc {
    uint32_t Width = 0;  // 0: taken from the window
    uint32_t Height = 0;
    TEXTURE_FORMAT ColorBufferFormat = TEX_FORMAT_RGBA8_UNORM_SRGB;
    TEXTURE_FORMAT DepthBufferFormat = TEX_FORMAT_D32_FLOAT;
    SURFACE_TRANSFORM PreTransform = SURFACE_TRANSFORM_OPTIMAL;
    uint32_t BufferCount = 2;
    float DefaultDepthValue = 1.0f;
    uint8_t DefaultStencilValue = 0;
    bool IsPrimary = true;
};

// The X11 window handed to the device: window id and display; the XCB connection stays null.
struct LinuxNativeWindow {
    uint32_t WindowId = 0;
    void* pDisplay = nullptr;
    void* pXCBConnection = nullptr;
};

struct BufferDesc {
    std::string Name;  // becomes the GL debug label
    uint64_t Size = 0;
    BIND_FLAGS BindFlags = BIND_NONE;
    USAGE Usage = USAGE_DEFAULT;
    CPU_ACCESS_FLAGS CPUAccessFlags = CPU_ACCESS_NONE;
};

struct BufferData {
    const void* pData = nullptr;
    uint64_t DataSize = 0;
};

struct TextureDesc {
    std::string Name;
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t MipLevels = 1;  // 0: the full chain down to 1x1
    TEXTURE_FORMAT Format = TEX_FORMAT_UNKNOWN;
    BIND_FLAGS BindFlags = BIND_NONE;
    USAGE Usage = USAGE_DEFAULT;
};

// Pixels of one mip level, rows top first; Stride is the bytes from one row (or, for block
// formats, one row of 4x4 blocks) to the next.
struct TextureSubResData {
    const void* pData = nullptr;
    uint64_t Stride = 0;
};

struct TextureData {
    const TextureSubResData* pSubResources = nullptr;
    uint32_t NumSubresources = 0;  // one per mip level from level 0
};

struct SamplerDesc {
    FILTER_TYPE MinFilter = FILTER_TYPE_LINEAR;
    FILTER_TYPE MagFilter = FILTER_TYPE_LINEAR;
    FILTER_TYPE MipFilter = FILTER_TYPE_LINEAR;
    TEXTURE_ADDRESS_MODE AddressU = TEXTURE_ADDRESS_CLAMP;
    TEXTURE_ADDRESS_MODE AddressV = TEXTURE_ADDRESS_CLAMP;
    TEXTURE_ADDRESS_MODE AddressW = TEXTURE_ADDRESS_CLAMP;
    float MipLODBias = 0;
    COMPARISON_FUNCTION ComparisonFunc = COMPARISON_FUNC_NEVER;  // used by comparison filters
    float BorderColor[4] = {0, 0, 0, 0};
    float MinLOD = 0;
    float MaxLOD = FLT_MAX;
};

struct ShaderDesc {
    std::string Name;
    SHADER_TYPE ShaderType = SHADER_TYPE_UNKNOWN;
};

class ShaderSourceFactory;

// An HLSL shader from a file (found through the source factory) or from source text.
// Textures are combined with the sampler named after them with CombinedSamplerSuffix.
// Glsl, when given, is the entry point's translation made beforehand (TranslateHlslToGlsl with
// the same entry point, stage and suffix): the HLSL is not read, and the text is compiled when
// a pipeline first needs it, which a stored program may spare. Should the driver refuse that
// text, Retranslate (when given) supplies the one to compile instead.
struct ShaderCreateInfo {
    ShaderDesc Desc;
    std::string EntryPoint = "main";
    std::string FilePath;  // used when Source is empty
    std::string Source;
    RefPtr<ShaderSourceFactory> pShaderSourceStreamFactory;
    std::string CombinedSamplerSuffix = "_sampler";
    std::string Glsl;
    std::function<bool(std::string& glsl, std::string& error)> Retranslate;
};

// Where the device keeps linked programs between runs. Load gives the binary stored under a
// key (false for none), Store keeps one; the key names the driver and both shader texts.
struct ProgramBinaryStore {
    std::function<bool(const std::string& key, std::string& binary)> Load;
    std::function<void(const std::string& key, const std::string& binary)> Store;
};

struct LayoutElement {
    uint32_t InputIndex = 0;  // ATTRIBn of the vertex shader
    uint32_t NumComponents = 0;
    VALUE_TYPE ValueType = VT_FLOAT32;
    bool IsNormalized = false;
    uint32_t RelativeOffset = 0;
    uint32_t Stride = 0;  // of vertex buffer slot 0
};

struct RenderTargetBlendDesc {
    bool BlendEnable = false;
    BLEND_FACTOR SrcBlend = BLEND_FACTOR_ONE;
    BLEND_FACTOR DestBlend = BLEND_FACTOR_ZERO;
    BLEND_OPERATION BlendOp = BLEND_OPERATION_ADD;
    BLEND_FACTOR SrcBlendAlpha = BLEND_FACTOR_ONE;
    BLEND_FACTOR DestBlendAlpha = BLEND_FACTOR_ZERO;
    BLEND_OPERATION BlendOpAlpha = BLEND_OPERATION_ADD;
    uint8_t RenderTargetWriteMask = COLOR_MASK_ALL;
};

struct RasterizerStateDesc {
    CULL_MODE CullMode = CULL_MODE_BACK;
    bool FrontCounterClockwise = false;
    bool DepthClipEnable = true;
    bool ScissorEnable = false;
};

struct DepthStencilStateDesc {
    bool DepthEnable = true;
    bool DepthWriteEnable = true;
    COMPARISON_FUNCTION DepthFunc = COMPARISON_FUNC_LESS;
};

struct ShaderResourceVariableDesc {
    SHADER_TYPE ShaderStages = SHADER_TYPE_UNKNOWN;
    std::string Name;
    SHADER_RESOURCE_VARIABLE_TYPE Type = SHADER_RESOURCE_VARIABLE_TYPE_STATIC;
};

// A sampler fixed in the pipeline for the texture of this name (or its sampler's name).
struct ImmutableSamplerDesc {
    SHADER_TYPE ShaderStages = SHADER_TYPE_UNKNOWN;
    std::string SamplerOrTextureName;
    SamplerDesc Desc;
};

struct PipelineResourceLayoutDesc {
    SHADER_RESOURCE_VARIABLE_TYPE DefaultVariableType = SHADER_RESOURCE_VARIABLE_TYPE_STATIC;
    std::vector<ShaderResourceVariableDesc> Variables;
    std::vector<ImmutableSamplerDesc> ImmutableSamplers;
};

class Shader;

// A graphics pipeline drawing triangle lists with one sample per pixel. The pixel shader
// may be empty (depth-only pass).
struct GraphicsPipelineDesc {
    std::string Name;
    RefPtr<Shader> pVS;
    RefPtr<Shader> pPS;
    std::vector<LayoutElement> InputLayout;
    uint32_t NumRenderTargets = 0;  // 0 or 1
    TEXTURE_FORMAT RTVFormat = TEX_FORMAT_UNKNOWN;
    TEXTURE_FORMAT DSVFormat = TEX_FORMAT_UNKNOWN;
    RenderTargetBlendDesc BlendDesc;  // render target 0
    RasterizerStateDesc RasterizerDesc;
    DepthStencilStateDesc DepthStencilDesc;
    PipelineResourceLayoutDesc ResourceLayout;
};

struct Viewport {
    float TopLeftX = 0, TopLeftY = 0;
    float Width = 0, Height = 0;
    float MinDepth = 0, MaxDepth = 1;
};

// Pixels from the top-left corner of the render target; right and bottom are exclusive.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// How clip space maps to texture space: depth = z * ZtoDepthScale + ..., v = y * YtoVScale + 0.5.
struct NDCAttribs {
    float MinZ = 0;
    float ZtoDepthScale = 1;
    float YtoVScale = 0.5f;
};

}  // namespace gfx
