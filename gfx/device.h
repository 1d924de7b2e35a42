// The rendering device over OpenGL 4.5 core: device objects, the immediate context and the
// swap chain. The GL context belongs to the window; the device is created while it is current
// and every call runs on that thread. Failures are reported by results (empty references,
// false, null), never thrown or printed. Clip space depth runs from 0 to 1.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "gfx/types.h"

namespace gfx {

class Device;
class Context;
class SwapChain;
class Texture;
class PipelineState;

class Buffer {
public:
    ~Buffer();
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    const BufferDesc& GetDesc() const { return desc_; }
    uint32_t GetNativeHandle() const { return gl_; }  // the GL buffer name

private:
    friend class Device;
    friend class Context;
    explicit Buffer(const BufferDesc& desc) : desc_(desc) {}
    BufferDesc desc_;
    uint32_t gl_ = 0;
    bool mapped_ = false;
};

// A view of a texture, or of the swap chain's back or depth buffer (no texture then). A view
// keeps its texture alive.
class TextureView {
public:
    TextureView(TEXTURE_VIEW_TYPE type, Texture* texture, SwapChain* swapChain = nullptr)
        : type_(type), texture_(texture), swapChain_(swapChain) {}
    TEXTURE_VIEW_TYPE GetViewType() const { return type_; }
    Texture* GetTexture() const { return texture_; }
    SwapChain* GetSwapChain() const { return swapChain_; }

private:
    TEXTURE_VIEW_TYPE type_;
    Texture* texture_;
    SwapChain* swapChain_;
};

class Texture : public std::enable_shared_from_this<Texture> {
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    const TextureDesc& GetDesc() const { return desc_; }
    uint32_t GetNativeHandle() const { return gl_; }  // the GL texture name
    // The view of that type, empty when the texture's bind flags do not allow it.
    RefPtr<TextureView> GetDefaultView(TEXTURE_VIEW_TYPE type);

private:
    friend class Device;
    friend class Context;
    explicit Texture(const TextureDesc& desc);
    TextureDesc desc_;
    uint32_t gl_ = 0;
    uint64_t serial_ = 0;  // unique per texture, unlike GL names
    TextureView srv_, rtv_, dsv_;
    // Framebuffers with this texture as colour (or only) attachment, by the serial of the
    // depth texture attached with it (0 for none).
    std::map<uint64_t, uint32_t> framebuffers_;
};

class ShaderSourceFactory {
public:
    explicit ShaderSourceFactory(std::string directory) : directory_(std::move(directory)) {}
    // Reads a file named relative to the search directory (or absolute); false when unreadable.
    bool Read(const std::string& path, std::string& text) const;

private:
    std::string directory_;
};

// The source factory that looks files up in one directory.
RefPtr<ShaderSourceFactory> CreateShaderSourceFactory(const std::string& directory);

class Shader {
public:
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    const ShaderDesc& GetDesc() const { return desc_; }
    // The GLSL the HLSL source was translated to.
    const std::string& GetGLSL() const { return glsl_; }

private:
    friend class Device;
    explicit Shader(const ShaderDesc& desc) : desc_(desc) {}
    ShaderDesc desc_;
    std::string samplerSuffix_;
    std::string glsl_;
    std::function<bool(std::string&, std::string&)> retranslate_;
    uint32_t gl_ = 0;  // 0 until compiled
};

// A named resource slot of a pipeline state (static) or of a binding (mutable).
class ShaderResourceVariable {
public:
    enum class Kind { ConstantBuffer, Texture };
    ShaderResourceVariable(Kind kind, uint32_t slot, std::vector<RefPtr<Buffer>>* buffers,
                           std::vector<RefPtr<TextureView>>* textures)
        : kind_(kind), slot_(slot), buffers_(buffers), textures_(textures) {}
    // A buffer for a constant block, a shader-resource view for a texture. Without the
    // overwrite flag a slot that already holds another resource keeps it.
    void Set(const RefPtr<Buffer>& buffer, SET_SHADER_RESOURCE_FLAGS flags = SET_SHADER_RESOURCE_FLAG_NONE);
    void Set(const RefPtr<TextureView>& view, SET_SHADER_RESOURCE_FLAGS flags = SET_SHADER_RESOURCE_FLAG_NONE);

private:
    Kind kind_;
    uint32_t slot_;
    std::vector<RefPtr<Buffer>>* buffers_;
    std::vector<RefPtr<TextureView>>* textures_;
};

class ShaderResourceBinding;

class PipelineState : public std::enable_shared_from_this<PipelineState> {
public:
    ~PipelineState();
    PipelineState(const PipelineState&) = delete;
    PipelineState& operator=(const PipelineState&) = delete;
    const GraphicsPipelineDesc& GetDesc() const { return desc_; }
    uint32_t GetNativeHandle() const { return program_; }  // the GL program name
    // A static variable that the stage's shader uses; null otherwise.
    ShaderResourceVariable* GetStaticVariableByName(SHADER_TYPE stage, const std::string& name);
    // A binding for the mutable variables; with initStaticResources it starts from the
    // pipeline's static resources as they are now.
    RefPtr<ShaderResourceBinding> CreateShaderResourceBinding(bool initStaticResources);

private:
    friend class Device;
    friend class Context;
    friend class ShaderResourceBinding;
    struct Resource {
        std::string name;
        ShaderResourceVariable::Kind kind;
        uint32_t slot;         // uniform-block binding point or texture unit
        uint32_t stages;       // SHADER_TYPE bits of the stages that use it
        SHADER_RESOURCE_VARIABLE_TYPE type;
    };
    explicit PipelineState(const GraphicsPipelineDesc& desc) : desc_(desc) {}
    GraphicsPipelineDesc desc_;
    uint32_t program_ = 0;
    uint32_t vao_ = 0;
    uint32_t stride_ = 0;
    std::vector<Resource> resources_;
    std::vector<uint32_t> samplers_;  // per texture unit
    std::string layoutKey_;          // equal keys: bindings are interchangeable
    std::vector<RefPtr<Buffer>> staticBuffers_;
    std::vector<RefPtr<TextureView>> staticTextures_;
    std::map<std::pair<uint32_t, std::string>, ShaderResourceVariable> staticVariables_;
};

class ShaderResourceBinding {
public:
    ShaderResourceBinding(const ShaderResourceBinding&) = delete;
    ShaderResourceBinding& operator=(const ShaderResourceBinding&) = delete;
    // A mutable variable that the stage's shader uses; null otherwise.
    ShaderResourceVariable* GetVariableByName(SHADER_TYPE stage, const std::string& name);
    PipelineState* GetPipelineState() const { return pso_.get(); }

private:
    friend class PipelineState;
    friend class Context;
    explicit ShaderResourceBinding(RefPtr<PipelineState> pso);
    RefPtr<PipelineState> pso_;
    std::vector<RefPtr<Buffer>> buffers_;
    std::vector<RefPtr<TextureView>> textures_;
    std::map<std::pair<uint32_t, std::string>, ShaderResourceVariable> variables_;
};

class SwapChain {
public:
    explicit SwapChain(const SwapChainDesc& desc);
    const SwapChainDesc& GetDesc() const { return desc_; }
    // Follows the window's framebuffer; a zero size (minimised window) is ignored.
    void Resize(uint32_t width, uint32_t height);
    TextureView* GetCurrentBackBufferRTV() { return &backBuffer_; }
    TextureView* GetDepthBufferDSV() { return &depthBuffer_; }

private:
    SwapChainDesc desc_;
    TextureView backBuffer_{TEXTURE_VIEW_RENDER_TARGET, nullptr, this};
    TextureView depthBuffer_{TEXTURE_VIEW_DEPTH_STENCIL, nullptr, this};
};

class Context {
public:
    // Binds the swap chain's framebuffer and sets the viewport to the whole of it.
    void SetRenderTargets(SwapChain& swapChain);
    // Binds up to one colour view and a depth view (either may be null): both of the swap
    // chain, or both of textures. Other combinations bind nothing. Like the swap chain's
    // overload it sets the viewport to the whole target; a viewport set earlier does not stay.
    void SetRenderTargets(uint32_t numRenderTargets, TextureView* const* renderTargets, TextureView* depthStencil);
    // Clear the bound colour target / depth target (the view must be one of the bound ones).
    void ClearRenderTarget(const float rgba[4]);
    void ClearRenderTarget(TextureView* view, const float rgba[4]);
    void ClearDepthStencil(float depth, uint8_t stencil);
    void ClearDepthStencil(TextureView* view, float depth);
    void SetViewport(const Viewport& viewport);
    // One scissor rectangle in the pixels of a render target of the given height.
    void SetScissorRect(const Rect& rect, uint32_t renderTargetWidth, uint32_t renderTargetHeight);

    void SetPipelineState(PipelineState* pso);
    // Vertex buffer slot 0 (other slots are unused) and the 32-bit index buffer.
    void SetVertexBuffer(Buffer* buffer, uint64_t offset);
    void SetIndexBuffer(Buffer* buffer, uint64_t offset);
    // Binds the current pipeline's static resources and the binding's mutable ones; nothing
    // when the binding was made for a pipeline with a different resource layout.
    void CommitShaderResources(ShaderResourceBinding* binding);
    void Draw(uint32_t numVertices);
    void DrawIndexed(uint32_t numIndices);

    // Dynamic buffers: the old contents are discarded; null when the buffer cannot be mapped.
    void* MapBuffer(Buffer* buffer, MAP_TYPE type, MAP_FLAGS flags);
    void UnmapBuffer(Buffer* buffer);
    // Default-usage buffers: false when the range lies outside the buffer.
    bool UpdateBuffer(Buffer* buffer, uint64_t offset, uint64_t size, const void* data);
    void Flush();

private:
    bool BindVertices(uint64_t verticesNeeded);
    void RestoreWriteMasks();
    // The pipeline last set; weak, so a pipeline released by its owner (a renderer shutdown)
    // is not used afterwards.
    std::weak_ptr<PipelineState> pso_;
    PipelineState* Pso() const { return pso_.lock().get(); }
    Buffer* vertexBuffer_ = nullptr;
    uint64_t vertexOffset_ = 0;
    Buffer* indexBuffer_ = nullptr;
    uint64_t indexOffset_ = 0;
    bool scissorEnabled_ = false;
    uint32_t targetHeight_ = 0;  // of the bound render target, for the bottom-up GL origin
};

class Device {
public:
    // GL version of the context, e.g. 45 for 4.5.
    int GetGLVersion() const { return glVersion_; }
    uint32_t GetMaxTextureSize() const { return maxTextureSize_; }
    NDCAttribs GetNDCAttribs() const { return {}; }

    RefPtr<Buffer> CreateBuffer(const BufferDesc& desc, const BufferData* data = nullptr);
    RefPtr<Texture> CreateTexture(const TextureDesc& desc, const TextureData* data = nullptr);
    // Translates and compiles the HLSL entry point; on failure the compiler's or reader's
    // message goes to errors when given.
    RefPtr<Shader> CreateShader(const ShaderCreateInfo& info, std::string* errors = nullptr);
    // Links the shaders and reflects their constant blocks and textures; the link log goes to
    // errors on failure.
    RefPtr<PipelineState> CreateGraphicsPipelineState(const GraphicsPipelineDesc& desc,
                                                      std::string* errors = nullptr);
    // Pipelines made from then on load their program from the store when it holds one the
    // driver takes, and store the programs they link.
    void SetProgramBinaryStore(ProgramBinaryStore store) { programStore_ = std::move(store); }

private:
    friend bool CreateDeviceAndSwapChainGL(const struct EngineGLCreateInfo&, RefPtr<Device>&, RefPtr<Context>&,
                                           const SwapChainDesc&, RefPtr<SwapChain>&);
    // Compiles the shader's GLSL unless it is compiled; false with the log in errors.
    bool Compile(Shader& shader, std::string& errors);
    // A linked program of the shaders in program (made anew when a stored one is refused).
    bool LinkProgram(uint32_t& program, Shader& vs, Shader* ps, std::string& errors);
    int glVersion_ = 0;
    uint32_t maxTextureSize_ = 0;
    std::string driver_;  // vendor, renderer, version and GLSL version, as GL names them
    ProgramBinaryStore programStore_;
};

struct EngineGLCreateInfo {
    int32_t APIVersion = 1;
    int32_t AdapterId = -1;  // default adapter
    bool EnableValidation = false;
    LinuxNativeWindow Window;
};

// Loads GL entry points; false when none can be loaded (no engine to create a device with).
bool LoadGL();

// Creates the device, the immediate context and the swap chain on the current GL context.
// Leaves the three empty when the context cannot run the device (below GL 4.5 core).
// The references receive what was made; the objects they held before are released.
bool CreateDeviceAndSwapChainGL(const EngineGLCreateInfo& info, RefPtr<Device>& device, RefPtr<Context>& context,
                                const SwapChainDesc& desc, RefPtr<SwapChain>& swapChain);

}  // namespace gfx
