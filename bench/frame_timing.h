// What the frame benchmarks share: a window with the rendering device on it, and the time per
// presented frame of a drawing function.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>

#include "core/render/device_glue.h"

// A GLFW window of the given size with the device, context and swap chain of the programs.
struct BenchWindow {
    GLFWwindow* window = nullptr;
    gfx::RefPtr<gfx::Device> device;
    gfx::RefPtr<gfx::Context> context;
    gfx::RefPtr<gfx::SwapChain> swapChain;

    // False, after one line on standard error, when no GL 4.5 window can be made.
    bool Open(const char* name, int width, int height) {
        if (glfwInit() != GLFW_TRUE) return false;
        glfwWindowHint(GLFW_CLIENT_API, getGlfwClientApiHint());
        setDeviceWindowHints();
        window = glfwCreateWindow(width, height, name, nullptr, nullptr);
        if (!window || !createDeviceAndSwapChain(window, device, context, swapChain) || !device) {
            std::fprintf(stderr, "%s: no GL 4.5 window\n", name);
            return false;
        }
        return true;
    }
    ~BenchWindow() {
        swapChain.reset();
        context.reset();
        device.reset();
        if (window) glfwDestroyWindow(window);
        glfwTerminate();
    }
};

// Milliseconds per presented frame, measured over a number of seconds after a few warm-up
// frames; each frame waits for the GPU so that frames do not overlap.
template <class Frame>
double MillisecondsPerFrame(GLFWwindow* window, double seconds, Frame frame) {
    for (int i = 0; i < 5; ++i) frame();
    glFinish();
    int frames = 0;
    const auto start = std::chrono::steady_clock::now();
    double elapsed = 0;
    while (elapsed < seconds) {
        frame();
        glfwSwapBuffers(window);
        glFinish();
        ++frames;
        elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return elapsed * 1000.0 / frames;
}
