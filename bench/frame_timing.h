// Milliseconds per presented frame of a drawing function, measured over a number of seconds
// after a few warm-up frames; each frame waits for the GPU so that frames do not overlap.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <chrono>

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
