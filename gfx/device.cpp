#include "gfx/device.h"

#include <GL/glew.h>

#include <string>

namespace gfx {

SwapChain::SwapChain(const SwapChainDesc& desc) : desc_(desc) {}

void SwapChain::Resize(uint32_t width, uint32_t height) {
    // One zero dimension is enough to keep the previous size, so 0x720 changes nothing.
    if (width == 0 || height == 0) return;
    desc_.Width = width;
    desc_.Height = height;
}

bool LoadGL() {
    // Must be set before glewInit, which reads it when deciding which entry points to load.
    glewExperimental = GL_TRUE;
    const GLenum err = glewInit();
    // GLEW 2.2 can report "no GLX display" although the entry points did load.
    return err == GLEW_OK || (err == GLEW_ERROR_NO_GLX_DISPLAY && glGenVertexArrays != nullptr);
}

namespace {

// Format of the default framebuffer's colour buffer as GL reports it.
TEXTURE_FORMAT DefaultColorFormat() {
    // Stays GL_LINEAR if the query fails, giving the plain UNORM format. GL_BACK_LEFT names a
    // buffer of the default framebuffer, so that one must be bound here.
    GLint encoding = GL_LINEAR;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK_LEFT, GL_FRAMEBUFFER_ATTACHMENT_COLOR_ENCODING,
                                          &encoding);
    return encoding == GL_SRGB ? TEX_FORMAT_RGBA8_UNORM_SRGB : TEX_FORMAT_RGBA8_UNORM;
}

TEXTURE_FORMAT DefaultDepthFormat() {
    GLint depthBits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE, &depthBits);
    if (depthBits >= 32) return TEX_FORMAT_D32_FLOAT;
    if (depthBits >= 24) return TEX_FORMAT_D24_UNORM_S8_UINT;
    if (depthBits >= 16) return TEX_FORMAT_D16_UNORM;
    return TEX_FORMAT_UNKNOWN;
}

}  // namespace

bool CreateDeviceAndSwapChainGL(const EngineGLCreateInfo&, RefPtr<Device>& device, RefPtr<Context>& context,
                                const SwapChainDesc& desc, RefPtr<SwapChain>& swapChain) {
    device.reset();
    context.reset();
    swapChain.reset();

    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    const int version = major * 10 + minor;
    if (version < 45) return true;

    SwapChainDesc actual = desc;
    actual.ColorBufferFormat = DefaultColorFormat();
    actual.DepthBufferFormat = DefaultDepthFormat();
    if (actual.Width == 0 || actual.Height == 0) {
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        actual.Width = static_cast<uint32_t>(viewport[2]);
        actual.Height = static_cast<uint32_t>(viewport[3]);
    }
    if (actual.ColorBufferFormat == TEX_FORMAT_RGBA8_UNORM_SRGB) glEnable(GL_FRAMEBUFFER_SRGB);
    glEnable(GL_DEPTH_TEST);
    // Clip-space depth from 0 to 1, as the engine's projections produce it.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);

    auto dev = std::make_shared<Device>();
    dev->glVersion_ = version;
    for (GLenum name : {GL_VENDOR, GL_RENDERER, GL_VERSION, GL_SHADING_LANGUAGE_VERSION}) {
        const auto* text = reinterpret_cast<const char*>(glGetString(name));
        dev->driver_ += std::string(text ? text : "") + '\n';
    }
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    dev->maxTextureSize_ = static_cast<uint32_t>(maxTextureSize > 0 ? maxTextureSize : 0);
    device = std::move(dev);
    context = std::make_shared<Context>();
    swapChain = std::make_shared<SwapChain>(actual);
    return true;
}

}  // namespace gfx
