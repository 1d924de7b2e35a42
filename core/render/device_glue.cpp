#include "core/render/device_glue.h"

#include <GL/glew.h>
#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

#include <iostream>

#include "core/render/shader_cache.h"

void configureRendererFromArgs(int, char**) {}

int getGlfwClientApiHint() { return GLFW_OPENGL_API; }

void setDeviceWindowHints() {
    // GLX hands out the newest core context at or above the requested version; the device
    // itself checks for 4.5 so that an older driver is reported as a device failure.
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
    glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    glfwWindowHint(GLFW_SRGB_CAPABLE, GLFW_TRUE);
    glfwWindowHint(GLFW_DEPTH_BITS, 32);  // a soft constraint: the closest visual wins
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
}

void populateNativeWindow(GLFWwindow* window, gfx::LinuxNativeWindow& native) {
    native.WindowId = static_cast<uint32_t>(glfwGetX11Window(window));
    native.pDisplay = glfwGetX11Display();
}

bool createDeviceAndSwapChain(GLFWwindow* window, gfx::RefPtr<gfx::Device>& device,
                              gfx::RefPtr<gfx::Context>& context, gfx::RefPtr<gfx::SwapChain>& swapChain) {
    glfwMakeContextCurrent(window);
    glfwSwapInterval(0);
    if (!gfx::LoadGL()) {
        std::cerr << "Failed to get the Diligent OpenGL engine factory" << std::endl;
        return false;
    }
    gfx::EngineGLCreateInfo info;
    populateNativeWindow(window, info.Window);
    gfx::SwapChainDesc desc;
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    desc.Width = static_cast<uint32_t>(width > 0 ? width : 0);
    desc.Height = static_cast<uint32_t>(height > 0 ? height : 0);
    if (!gfx::CreateDeviceAndSwapChainGL(info, device, context, desc, swapChain)) return false;
    // Programs linked once are loaded, not linked, by later runs.
    if (device) device->SetProgramBinaryStore(shaderCache::ProgramStore());
    return true;
}

void presentFrame(GLFWwindow* window, gfx::SwapChain*) { glfwSwapBuffers(window); }
