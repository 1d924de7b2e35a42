// A small OpenGL render interface for tests: draws into an offscreen framebuffer that can be read back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/render_interface.h"

struct GLFWwindow;

namespace uitest {

struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
};

class GLRenderInterface : public ui::RenderInterface {
public:
    // Opens a hidden window for the GL context; Ok() tells whether it worked.
    GLRenderInterface(int width, int height);
    ~GLRenderInterface() override;
    bool Ok() const { return ok_; }

    void BeginFrame();  // clears to opaque black
    Rgba Pixel(int x, int y) const;  // top-left origin, after ReadBack
    void ReadBack();
    bool SavePpm(const std::string& path) const;

    ui::CompiledGeometryHandle CompileGeometry(std::span<const ui::Vertex> vertices,
                                               std::span<const int> indices) override;
    void RenderGeometry(ui::CompiledGeometryHandle geometry, ui::Vector2f translation,
                        ui::TextureHandle texture) override;
    void ReleaseGeometry(ui::CompiledGeometryHandle geometry) override;
    ui::TextureHandle LoadTexture(ui::Vector2i& size, const std::string& source) override;
    ui::TextureHandle GenerateTexture(std::span<const std::uint8_t> source, ui::Vector2i size) override;
    void ReleaseTexture(ui::TextureHandle texture) override;
    void EnableScissorRegion(bool enable) override { scissor_ = enable; }
    void SetScissorRegion(ui::Rectanglei region) override { region_ = region; }

    std::vector<std::string> loaded;  // every path LoadTexture was asked for
    int draws = 0;                    // RenderGeometry calls

private:
    int width_, height_;
    bool ok_ = false;
    GLFWwindow* window_ = nullptr;
    unsigned program_ = 0, framebuffer_ = 0, colour_ = 0, white_ = 0;
    bool scissor_ = false;
    ui::Rectanglei region_;
    std::vector<std::uint8_t> pixels_;
};

// Writes a binary PPM image (the format the test interface loads).
void WritePpm(const std::string& path, int width, int height, const std::vector<Rgba>& pixels);

}  // namespace uitest
