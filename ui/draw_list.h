// A document's drawing as batches of textured quads, compiled once and drawn every frame.
#pragma once

#include <optional>
#include <vector>

#include "ui/render_interface.h"

namespace ui {

struct RectF {
    float left = 0, top = 0, right = 0, bottom = 0;
};

// Where a batch's texels come from: none (solid colour), the glyph atlas, or an image.
struct TextureSource {
    enum class Kind { Solid, Atlas, Image };
    Kind kind = Kind::Solid;
    TextureHandle image = 0;
    bool operator==(const TextureSource&) const = default;
};

class DrawList {
public:
    // Adds rect with texture coordinates uv, cut to the clip when there is one. A quad joins the
    // latest batch of its texture and clip when no quad drawn after that batch overlaps it, so
    // the picture is that of drawing every quad in order, in few draws.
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
        RectF bounds;
        CompiledGeometryHandle geometry = 0;
    };
    // The batch a new quad may join, or null when it must start one.
    Batch* BatchFor(const TextureSource& texture, const std::optional<Rectanglei>& clip, const RectF& rect);
    std::vector<Batch> batches_;
};

}  // namespace ui
