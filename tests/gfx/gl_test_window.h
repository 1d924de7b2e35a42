// A real GLFW window on the test display with the device, context and swap chain on it,
// and read-back of the pixels drawn into its back buffer.
#pragma once

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/render/device_glue.h"
#include "tests/harness/display_check.h"

class GlTestWindow {
public:
    explicit GlTestWindow(int width = 128, int height = 128) : width_(width), height_(height) {
        if (glfwInit() != GLFW_TRUE) {
            problem_ = "GLFW cannot start";
            return;
        }
        glfwWindowHint(GLFW_CLIENT_API, getGlfwClientApiHint());
        setDeviceWindowHints();
        glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
        window_ = glfwCreateWindow(width, height, "gfx test", nullptr, nullptr);
        if (!window_) {
            problem_ = "no window for a GL 4.5 context";
            return;
        }
        if (!createDeviceAndSwapChain(window_, device, context, swapChain) || !Ok()) problem_ = "no rendering device";
    }
    ~GlTestWindow() {
        swapChain.reset();
        context.reset();
        device.reset();
        glfwMakeContextCurrent(nullptr);
        if (window_) glfwDestroyWindow(window_);
        // GLFW stays initialised: terminating it unloads the GL driver, and the leak checker at
        // exit could then no longer tell the driver's own allocations from ours.
    }
    bool Ok() const { return device && context && swapChain; }
    // Why the window is not Ok().
    const std::string& Problem() const { return problem_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Colour of the pixel in column x and row y counted from the top, from the back buffer
    // of the bound framebuffer (0) or the given one.
    std::array<int, 4> Pixel(int x, int y) const {
        std::array<unsigned char, 4> p{};
        glFinish();
        glReadPixels(x, height_ - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return {p[0], p[1], p[2], p[3]};
    }

    // Saves the back buffer as a binary PPM under $KX_TEST_OUT for inspection.
    void Save(const std::string& name) const {
        const char* out = std::getenv("KX_TEST_OUT");
        if (!out) return;
        std::filesystem::create_directories(out);
        std::vector<unsigned char> rgb(static_cast<size_t>(width_ * height_ * 3));
        glFinish();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width_, height_, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        const std::string path = std::string(out) + "/" + name + ".ppm";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fprintf(f, "P6\n%d %d\n255\n", width_, height_);
            for (int y = height_ - 1; y >= 0; --y) std::fwrite(&rgb[static_cast<size_t>(y * width_ * 3)], 1, width_ * 3, f);
            std::fclose(f);
        }
    }

    gfx::RefPtr<gfx::Device> device;
    gfx::RefPtr<gfx::Context> context;
    gfx::RefPtr<gfx::SwapChain> swapChain;

private:
    int width_, height_;
    GLFWwindow* window_ = nullptr;
    std::string problem_;
};

// The window usable, or the test ended: skipped without a display, failed with why otherwise.
#define KX_REQUIRE_WINDOW(window) KX_REQUIRE_DISPLAY((window).Ok(), (window).Problem())

// Within tolerance on r, g and b.
inline bool Near(const std::array<int, 4>& p, int r, int g, int b, int tolerance = 8) {
    return std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance;
}

// A test suite whose tests share one window (made before the first, destroyed after the last).
class GlWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window_ = new GlTestWindow(); }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    GlTestWindow& w = *window_;

private:
    static inline GlTestWindow* window_ = nullptr;
};
