// Selection outline: screen-space bands along the silhouette and open edges of outlined shapes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>

#include "core/render/pipeline.h"

namespace pipeline {

namespace {

// What is known of one edge: the end points as first seen, unrounded, for drawing; how many
// triangles use it; and in facing, bit 1 for a counter-clockwise and bit 2 for a clockwise
// triangle on screen. A value of 3 means both.
struct EdgeInfo {
    float3 first;
    float3 second;
    int32_t facing = 0;
    uint64_t count = 0;
};

using EdgeKey = std::array<int64_t, 6>;

// Rounds to a grid of 0.00001, so 0.25 becomes 25000. Vertices duplicated at the same place, for
// instance for separate uvs, then count as one point.
int64_t Quantize(float v) { return static_cast<int64_t>(std::llround(static_cast<double>(v) * 100000.0)); }

// Sorts the two ends so that an edge has the same key in either direction; neighbouring triangles
// usually walk their shared edge in opposite directions.
EdgeKey KeyOf(const float3& a, const float3& b) {
    std::array<int64_t, 3> p{Quantize(a.x), Quantize(a.y), Quantize(a.z)};
    std::array<int64_t, 3> q{Quantize(b.x), Quantize(b.y), Quantize(b.z)};
    if (q < p) std::swap(p, q);
    return {p[0], p[1], p[2], q[0], q[1], q[2]};
}

// Width is the full band width in pixels; opacity ends up in the w of materialColor.
struct OutlineStyle {
    float3 color;
    float opacity;
    int32_t width;
};

}  // namespace

void RenderOutline(gfx::Context* context, gfx::Device* device, const std::vector<shapeProp>& shapes,
                   const float4x4& viewProj, uint32_t width, uint32_t height) {
    // The width and height are divisors below, so a target of zero size is refused here.
    if (!context || !device || !s_OutlinePSO || !s_OutlineSRB || width == 0 || height == 0) return;
    const float W = static_cast<float>(width), H = static_cast<float>(height);

    for (size_t index = 0; index < shapes.size(); ++index) {
        const shapeProp& shape = shapes[index];
        const bool selected = static_cast<int64_t>(index) == windowState::currentShape;
        if (!selected && !shape.outlineEnabled) continue;
        if (shape.vert.empty() || shape.indices.size() < 3) continue;
        // Selection takes precedence over the shape's own outline settings, using a fixed opaque
        // orange 8 pixels wide.
        const OutlineStyle style =
            selected ? OutlineStyle{{1.0f, 0.55f, 0.05f}, 1.0f, 8}
                     : OutlineStyle{shape.outlineColor, std::clamp(shape.outlineOpacity, 0.0f, 1.0f), shape.outlineWidth};

        // Uses the skinned pose, so the outline follows the mesh as it is drawn.
        const std::vector<float3> positions = SkinnedPositions(shape);
        const float4x4 mvp = GetModelMatrix(shape) * viewProj;
        // Rejects points at or behind the eye, where dividing by w would mirror them or blow up.
        // An edge or triangle with such a point is dropped whole, not clipped.
        auto projectToClip = [&](const float3& p, float4& clip) {
            clip = float4{p.x, p.y, p.z, 1} * mvp;
            return clip.w > 1e-6f && std::isfinite(clip.x) && std::isfinite(clip.y) && std::isfinite(clip.z) &&
                   std::isfinite(clip.w);
        };
        bool anyUsable = false;
        for (const float3& p : positions) {
            float4 clip;
            if (projectToClip(p, clip)) {
                anyUsable = true;
                break;
            }
        }
        if (!anyUsable || style.width <= 0) continue;

        std::map<EdgeKey, EdgeInfo> edges;
        auto addSilhouetteEdge = [&](uint32_t i, uint32_t j, int facing) {
            if (i >= positions.size() || j >= positions.size()) return;
            EdgeInfo& e = edges[KeyOf(positions[i], positions[j])];
            if (e.count == 0) {
                e.first = positions[i];
                e.second = positions[j];
            }
            ++e.count;
            // A triangle seen edge-on sets neither bit but still counts as a user of the edge.
            if (facing > 0) e.facing |= 1;
            if (facing < 0) e.facing |= 2;
        };
        for (size_t t = 0; t + 2 < shape.indices.size(); t += 3) {
            const uint32_t i0 = shape.indices[t], i1 = shape.indices[t + 1], i2 = shape.indices[t + 2];
            if (i0 >= positions.size() || i1 >= positions.size() || i2 >= positions.size()) continue;
            float4 c0, c1, c2;
            if (!projectToClip(positions[i0], c0) || !projectToClip(positions[i1], c1) ||
                !projectToClip(positions[i2], c2))
                continue;
            // The winding is judged after the perspective divide, because the silhouette depends
            // on how the triangle appears on screen.
            const float2 p0{c0.x / c0.w, c0.y / c0.w}, p1{c1.x / c1.w, c1.y / c1.w}, p2{c2.x / c2.w, c2.y / c2.w};
            // Twice the signed area: (0,0), (1,0), (0,1) gives 1, and swapping the last two gives
            // -1. Tiny areas are treated as having no facing.
            const float area = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
            const int facing = area > 1e-8f ? 1 : area < -1e-8f ? -1 : 0;
            addSilhouetteEdge(i0, i1, facing);
            addSilhouetteEdge(i1, i2, facing);
            addSilhouetteEdge(i2, i0, facing);
        }

        std::vector<Vertex> vertices;
        for (const auto& [key, e] : edges) {
            // Keeps edges used by a single triangle, which are open borders, and edges between
            // triangles of opposite facing, which form the silhouette.
            if (e.count != 1 && e.facing != 3) continue;
            float4 a, b;
            if (!projectToClip(e.first, a) || !projectToClip(e.second, b)) continue;
            const float x0 = a.x / a.w, y0 = a.y / a.w, z0 = a.z / a.w;
            const float x1 = b.x / b.w, y1 = b.y / b.w, z1 = b.z / b.w;
            // Normalised coordinates span 2 units, so half the target size converts them to
            // pixels: 0.2 across a width of 1000 is 100 pixels.
            const float dx = (x1 - x0) * 0.5f * W, dy = (y1 - y0) * 0.5f * H;
            const float len = std::sqrt(dx * dx + dy * dy);
            // An edge pointing straight at the viewer has no direction on screen, and its length
            // is a divisor next.
            if (len <= 0.0001f) continue;
            const float half = static_cast<float>(style.width) * 0.5f;
            // The offset is perpendicular in pixels and then scaled back per axis, which keeps the
            // band equally wide at any aspect ratio. For a horizontal edge, width 8 and H = 500,
            // oy is 4 * 2 / 500 = 0.016, or 4 pixels to each side.
            const float ox = -dy / len * half * 2 / W, oy = dx / len * half * 2 / H;
            const float3 A0{x0 + ox, y0 + oy, z0}, B0{x0 - ox, y0 - oy, z0}, A1{x1 + ox, y1 + oy, z1},
                B1{x1 - ox, y1 - oy, z1};
            // Two triangles per edge, with corners already projected and depth taken from the
            // edge's ends.
            for (const float3& p : {A0, B0, A1, A1, B0, B1}) vertices.push_back({p, {1, 1, 1}, {0, 0}});
        }
        if (vertices.empty()) continue;
        if (vertices.size() * sizeof(Vertex) > std::numeric_limits<uint32_t>::max()) continue;

        // One buffer serves all outlines and only grows; capacity is counted in vertices, and
        // drops to 0 when creation fails so that the next outline tries again.
        if (!s_OutlineVertexBuffer || s_OutlineVertexCapacity < vertices.size()) {
            s_OutlineVertexBuffer.reset();
            gfx::BufferDesc desc;
            desc.Name = "Outline silhouette vertex buffer";
            desc.Size = vertices.size() * sizeof(Vertex);
            desc.BindFlags = gfx::BIND_VERTEX_BUFFER;
            desc.Usage = gfx::USAGE_DYNAMIC;
            desc.CPUAccessFlags = gfx::CPU_ACCESS_WRITE;
            s_OutlineVertexBuffer = device->CreateBuffer(desc);
            s_OutlineVertexCapacity = s_OutlineVertexBuffer ? vertices.size() : 0;
            if (!s_OutlineVertexBuffer) continue;
        }
        void* mapped = context->MapBuffer(s_OutlineVertexBuffer.get(), gfx::MAP_WRITE, gfx::MAP_FLAG_DISCARD);
        if (!mapped) continue;
        std::memcpy(mapped, vertices.data(), vertices.size() * sizeof(Vertex));
        context->UnmapBuffer(s_OutlineVertexBuffer.get());

        ObjectConstants constants{};
        // The vertices are already in normalised coordinates, so no transform remains. Identity
        // equals its own transpose, so the transposed storage needs no extra step.
        constants.viewProj = constants.model = constants.shadowMatrix = float4x4::Identity();
        constants.ambient = {1, 1, 1, 1};
        constants.materialColor = {style.color.x, style.color.y, style.color.z, style.opacity};
        context->SetPipelineState(s_OutlinePSO.get());
        context->SetVertexBuffer(s_OutlineVertexBuffer.get(), 0);
        context->UpdateBuffer(s_ObjectBuffer.get(), 0, sizeof constants, &constants);
        context->CommitShaderResources(s_OutlineSRB.get());
        context->Draw(static_cast<uint32_t>(vertices.size()));
    }
}

}  // namespace pipeline
