// What the document layer asks of the program that draws it: geometry, textures and a scissor.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace ui {

// Opaque handles chosen by the render interface; 0 means none or a failure.
using CompiledGeometryHandle = std::uintptr_t;
using TextureHandle = std::uintptr_t;

struct Vector2f {
    float x = 0, y = 0;
};

struct Vector2i {
    int x = 0, y = 0;
};

// Corners in pixels: left/top inclusive, right/bottom exclusive.
struct Rectanglei {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// A colour whose red, green and blue are already multiplied by its alpha.
struct ColourbPremultiplied {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
};

// Pixel position (origin top-left, y down), colour, texture coordinate.
struct Vertex {
    Vector2f position;
    ColourbPremultiplied colour;
    Vector2f tex_coord;
};
static_assert(sizeof(Vertex) == 20);

class RenderInterface {
public:
    virtual ~RenderInterface() = default;

    virtual CompiledGeometryHandle CompileGeometry(std::span<const Vertex> vertices, std::span<const int> indices) = 0;
    // Texture 0 draws the vertex colours alone.
    virtual void RenderGeometry(CompiledGeometryHandle geometry, Vector2f translation, TextureHandle texture) = 0;
    virtual void ReleaseGeometry(CompiledGeometryHandle geometry) = 0;

    // Writes the image's size into size on success.
    virtual TextureHandle LoadTexture(Vector2i& size, const std::string& source) = 0;
    // Pixels are RGBA bytes, premultiplied, rows top to bottom.
    virtual TextureHandle GenerateTexture(std::span<const std::uint8_t> source, Vector2i size) = 0;
    virtual void ReleaseTexture(TextureHandle texture) = 0;

    virtual void EnableScissorRegion(bool enable) = 0;
    virtual void SetScissorRegion(Rectanglei region) = 0;
};

}  // namespace ui
