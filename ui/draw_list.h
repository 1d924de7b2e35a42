// A document's drawing as batches of textured quads, compiled once and drawn every frame.
#pragma once

#include <optional>
#include <vector>

#include "ui/render_interface.h"

namespace ui {

struct RectF {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// Where a batch's texture comes from: the glyph atlas (text and solid fills) or an image.
struct TextureSource {
    bool atlas = true;
    TextureHandle image = 0;
    bool operator==(const TextureSource&) const = default;
};

class DrawList {
public:
    // Adds rect with texture coordinates uv, cut to the clip when there is one.
    void AddQuad(const TextureSource& texture, const std::optional<Rectanglei>& clip, RectF rect, RectF uv,
                 ColourbPremultiplied colour);
    // Compiles every batch not compiled yet; batches that fail to compile are dropped.
    void Compile(RenderInterface& render);
    void Render(RenderInterface& render, TextureHandle atlas) const;
    void Release(RenderInterface& render);
    bool Empty() const { return batches_.empty(); }

private:
    struct Batch {
        TextureSource texture;
        std::optional<Rectanglei> clip;
        std::vector<Vertex> vertices;
        std::vector<int> indices;
        CompiledGeometryHandle geometry = 0;
    };
    std::vector<Batch> batches_;
};

}  // namespace ui
