// The rendering device over OpenGL 4.5 core: device, immediate context and swap chain.
// The GL context belongs to the window; the device is created while it is current and
// every call runs on that thread. Failures are reported by results, never thrown or printed.
#pragma once

#include "gfx/types.h"

namespace gfx {

class Device;
class Context;
class SwapChain;

// A render-target or depth view of the swap chain's default framebuffer.
class TextureView {
public:
    enum class Kind { BackBuffer, DepthBuffer };
    explicit TextureView(Kind kind) : kind_(kind) {}
    Kind GetKind() const { return kind_; }

private:
    Kind kind_;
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
    TextureView backBuffer_{TextureView::Kind::BackBuffer};
    TextureView depthBuffer_{TextureView::Kind::DepthBuffer};
};

class Context {
public:
    // Binds the swap chain's framebuffer and sets the viewport to the whole of it.
    void SetRenderTargets(SwapChain& swapChain);
    void ClearRenderTarget(const float rgba[4]);
    void ClearDepthStencil(float depth, uint8_t stencil);
    void Flush();
};

class Device {
public:
    // GL version of the context, e.g. 45 for 4.5.
    int GetGLVersion() const { return glVersion_; }

private:
    friend bool CreateDeviceAndSwapChainGL(const struct EngineGLCreateInfo&, RefPtr<Device>&, RefPtr<Context>&,
                                           const SwapChainDesc&, RefPtr<SwapChain>&);
    int glVersion_ = 0;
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
