/*
 * Gathers textured quads into batches, compiles each batch into renderer geometry and replays the
 * batches in order. AddQuad cuts a quad to its clip and asks BatchFor for a batch to append it to;
 * Compile then trades the vertices for a geometry handle, which Render draws and Release gives
 * back. Compile has to run between adding and rendering, because Render passes on each batch's
 * handle as it is.
 */
#include "ui/draw_list.h"

#include <algorithm>

namespace ui {

namespace {

// How far back a quad may move past later batches, and how many of their quads it is tested
// against; beyond that it starts a batch of its own.
constexpr size_t kLookBack = 8;
constexpr size_t kMaxTests = 8192;

bool SameClip(const std::optional<Rectanglei>& a, const std::optional<Rectanglei>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || (a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom);
}

// The comparisons are strict, so quads that merely share an edge do not overlap: one ending at x =
// 10 and one starting there may change order.
bool Overlap(const RectF& a, const RectF& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// Walks back from the newest batch. The result points into batches_, so it is good only until the
// next push_back.
DrawList::Batch* DrawList::BatchFor(const TextureSource& texture, const std::optional<Rectanglei>& clip,
                                    const RectF& rect) {
    size_t tests = 0;
    for (size_t back = 0; back < std::min(kLookBack, batches_.size()); ++back) {
        Batch& batch = batches_[batches_.size() - 1 - back];
        // A compiled batch has given up its vertices, so it can neither take the quad nor be
        // tested against it.
        if (batch.geometry) return nullptr;
        if (batch.texture == texture && SameClip(batch.clip, clip)) return &batch;
        // The quad would be drawn before this batch: it must not overlap any of its quads.
        if (!Overlap(batch.bounds, rect)) continue;
        for (size_t v = 0; v < batch.vertices.size(); v += 4) {
            if (++tests > kMaxTests) return nullptr;
            // Vertices v and v + 2 are the top-left and bottom-right corners, which relies on the
            // order in which AddQuad pushes them.
            const RectF other{batch.vertices[v].position.x, batch.vertices[v].position.y,
                              batch.vertices[v + 2].position.x, batch.vertices[v + 2].position.y};
            if (Overlap(other, rect)) return nullptr;
        }
    }
    return nullptr;
}

void DrawList::AddQuad(const TextureSource& texture, const std::optional<Rectanglei>& clip, RectF rect, RectF uv,
                       ColourbPremultiplied colour) {
    if (clip) {
        // Cut the quad to the clip, moving the texture coordinates with the edges.
        const float width = rect.right - rect.left, height = rect.bottom - rect.top;
        if (width <= 0 || height <= 0) return;
        const RectF cut{std::max(rect.left, float(clip->left)), std::max(rect.top, float(clip->top)),
                        std::min(rect.right, float(clip->right)), std::min(rect.bottom, float(clip->bottom))};
        const float du = (uv.right - uv.left) / width, dv = (uv.bottom - uv.top) / height;
        // This needs the uncut rect, so it comes before the assignment below. With x from 0 to
        // 100, u from 0 to 1 and a clip from 25 to 80, du is 0.01 and u becomes 0.25 to 0.8.
        uv = RectF{uv.left + (cut.left - rect.left) * du, uv.top + (cut.top - rect.top) * dv,
                   uv.right - (rect.right - cut.right) * du, uv.bottom - (rect.bottom - cut.bottom) * dv};
        rect = cut;
    }
    // A quad wholly outside its clip leaves the cut with crossed or touching edges and is dropped
    // here.
    if (rect.right <= rect.left || rect.bottom <= rect.top) return;
    Batch* batch = BatchFor(texture, clip, rect);
    if (!batch) {
        // Bounds start as the quad itself; starting from zeros would stretch them to the origin
        // and cause needless overlap tests.
        batches_.push_back(Batch{texture, clip, {}, {}, rect, 0});
        batch = &batches_.back();
    }
    batch->bounds = RectF{std::min(batch->bounds.left, rect.left), std::min(batch->bounds.top, rect.top),
                          std::max(batch->bounds.right, rect.right), std::max(batch->bounds.bottom, rect.bottom)};
    const int base = static_cast<int>(batch->vertices.size());
    batch->vertices.push_back(Vertex{{rect.left, rect.top}, colour, {uv.left, uv.top}});
    batch->vertices.push_back(Vertex{{rect.right, rect.top}, colour, {uv.right, uv.top}});
    batch->vertices.push_back(Vertex{{rect.right, rect.bottom}, colour, {uv.right, uv.bottom}});
    batch->vertices.push_back(Vertex{{rect.left, rect.bottom}, colour, {uv.left, uv.bottom}});
    // Two triangles share the corners 0 and 2; for the second quad of a batch, base is 4 and the
    // indices are 4, 5, 6, 4, 6, 7.
    for (int i : {0, 1, 2, 0, 2, 3}) batch->indices.push_back(base + i);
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
        // The scissor is switched only when clipped and unclipped batches alternate, but the
        // region is set for each clipped batch.
        if (batch.clip.has_value() != scissor) {
            scissor = batch.clip.has_value();
            render.EnableScissorRegion(scissor);
        }
        if (batch.clip) render.SetScissorRegion(*batch.clip);
        const TextureHandle texture = batch.texture.kind == TextureSource::Kind::Atlas   ? atlas
                                      : batch.texture.kind == TextureSource::Kind::Image ? batch.texture.image
                                                                                         : 0;
        render.RenderGeometry(batch.geometry, Vector2f{}, texture);
    }
    if (scissor) render.EnableScissorRegion(false);
}

void DrawList::Release(RenderInterface& render) {
    for (Batch& batch : batches_)
        if (batch.geometry) render.ReleaseGeometry(batch.geometry);
    batches_.clear();
}

}  // namespace ui
