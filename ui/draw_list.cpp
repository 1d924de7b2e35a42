#include "ui/draw_list.h"

#include <algorithm>

namespace ui {

namespace {

bool SameClip(const std::optional<Rectanglei>& a, const std::optional<Rectanglei>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom);
}

}  // namespace

void DrawList::AddQuad(const TextureSource& texture, const std::optional<Rectanglei>& clip, RectF rect, RectF uv,
                       ColourbPremultiplied colour) {
    if (clip) {
        // Cut the quad to the clip, moving the texture coordinates with the edges.
        const float width = rect.right - rect.left, height = rect.bottom - rect.top;
        if (width <= 0 || height <= 0) return;
        const RectF cut{std::max(rect.left, float(clip->left)), std::max(rect.top, float(clip->top)),
                        std::min(rect.right, float(clip->right)), std::min(rect.bottom, float(clip->bottom))};
        const float du = (uv.right - uv.left) / width, dv = (uv.bottom - uv.top) / height;
        uv = RectF{uv.left + (cut.left - rect.left) * du, uv.top + (cut.top - rect.top) * dv,
                   uv.right - (rect.right - cut.right) * du, uv.bottom - (rect.bottom - cut.bottom) * dv};
        rect = cut;
    }
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    if (batches_.empty() || batches_.back().geometry || !(batches_.back().texture == texture) ||
        !SameClip(batches_.back().clip, clip))
        batches_.push_back(Batch{texture, clip, {}, {}, 0});
    Batch& batch = batches_.back();
    const int base = static_cast<int>(batch.vertices.size());
    batch.vertices.push_back(Vertex{{rect.left, rect.top}, colour, {uv.left, uv.top}});
    batch.vertices.push_back(Vertex{{rect.right, rect.top}, colour, {uv.right, uv.top}});
    batch.vertices.push_back(Vertex{{rect.right, rect.bottom}, colour, {uv.right, uv.bottom}});
    batch.vertices.push_back(Vertex{{rect.left, rect.bottom}, colour, {uv.left, uv.bottom}});
    for (int i : {0, 1, 2, 0, 2, 3}) batch.indices.push_back(base + i);
}

void DrawList::Compile(RenderInterface& render) {
    for (Batch& batch : batches_) {
        if (batch.geometry) continue;
        batch.geometry = render.CompileGeometry(batch.vertices, batch.indices);
        batch.vertices = {};
        batch.indices = {};
    }
    std::erase_if(batches_, [](const Batch& b) { return b.geometry == 0; });
}

void DrawList::Render(RenderInterface& render, TextureHandle atlas) const {
    bool scissor = false;
    render.EnableScissorRegion(false);
    for (const Batch& batch : batches_) {
        if (batch.clip.has_value() != scissor) {
            scissor = batch.clip.has_value();
            render.EnableScissorRegion(scissor);
        }
        if (batch.clip) render.SetScissorRegion(*batch.clip);
        render.RenderGeometry(batch.geometry, Vector2f{}, batch.texture.atlas ? atlas : batch.texture.image);
    }
    if (scissor) render.EnableScissorRegion(false);
}

void DrawList::Release(RenderInterface& render) {
    for (Batch& batch : batches_)
        if (batch.geometry) render.ReleaseGeometry(batch.geometry);
    batches_.clear();
}

}  // namespace ui
