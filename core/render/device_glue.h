// Glue between the programs' start-up code, the GLFW window and the rendering device.
#pragma once

#include "gfx/device.h"

struct GLFWwindow;

// Where renderer options would be read from the command line; it reads nothing.
void configureRendererFromArgs(int argc, char** argv);

// The value for GLFW's GLFW_CLIENT_API window hint.
int getGlfwClientApiHint();

// The remaining window hints the device needs: an OpenGL core context, an sRGB-capable
// colour buffer and the deepest depth buffer the platform offers.
void setDeviceWindowHints();

// Makes the window's context current with swap interval 0 and creates the device, the
// immediate context and the swap chain into the three references. False only when no GL
// entry points can be loaded; a context the device cannot use leaves the three empty.
bool createDeviceAndSwapChain(GLFWwindow* window, gfx::RefPtr<gfx::Device>& device,
                              gfx::RefPtr<gfx::Context>& context, gfx::RefPtr<gfx::SwapChain>& swapChain);

// Swaps the window's buffers; the swap chain is not used.
void presentFrame(GLFWwindow* window, gfx::SwapChain* swapChain);

void populateNativeWindow(GLFWwindow* window, gfx::LinuxNativeWindow& native);
