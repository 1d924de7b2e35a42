// GPU meshes per mesh id or primitive type, material batches and CPU skinning.
#include <algorithm>
#include <cstring>
#include <iostream>
#include <limits>
#include <map>

#include "core/render/material_split.h"
#include "core/render/pipeline.h"

namespace pipeline {

namespace {

// Largest element count and byte size accepted for a buffer here, since index values and the
// stored counts are 32-bit.
constexpr uint64_t kMaxCount = std::numeric_limits<uint32_t>::max();

// The cast to unsigned turns a negative type into a huge number (-1 becomes 4294967295), so one
// comparison tests for the range 0 to 8. Primitives share a mesh per type, other shapes a mesh per
// mesh id.
bool IsPrimitive(const shapeProp& s) { return static_cast<uint32_t>(s.type) <= 8; }

// Folds v into h in a way that depends on order, so the same indices in another sequence give
// another key.
void HashCombine(uint64_t& h, uint64_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); }

// Zero is handled apart because 0.0 and -0.0 compare equal but have different bits; both must hash
// alike, as zones are matched by float equality.
uint64_t HashFloat(float f) {
    if (f == 0.0f) return 0;
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return std::hash<uint32_t>{}(bits);
}

uint64_t SignExtended(int32_t v) { return static_cast<uint64_t>(static_cast<int64_t>(v)); }

// Cache key of GetMaterialBatches, built from the mesh id, indices, zones and assignments. A
// change to one of these gives a new key and so a new set of batches, while the older set stays
// cached.
uint64_t ContentHash(const shapeProp& s) {
    uint64_t h = s.meshId;
    for (uint32_t i : s.indices) HashCombine(h, i);
    for (const auto& [key, positions] : s.MatZones) {
        HashCombine(h, SignExtended(key));
        for (const float3& p : positions) {
            HashCombine(h, HashFloat(p.x));
            HashCombine(h, HashFloat(p.y));
            HashCombine(h, HashFloat(p.z));
        }
    }
    for (const auto& [key, value] : s.MatAssignments) {
        HashCombine(h, SignExtended(key));
        HashCombine(h, SignExtended(value));
    }
    return h;
}

// Builds one vertex per position. A missing colour becomes white, and a missing uv is projected
// from above, mapping x and z from -1..1 to 0..1: x = -1 gives u = 0, x = 0 gives 0.5. Short
// colour or uv lists are therefore allowed.
std::vector<Vertex> BuildVertices(const shapeProp& s, const std::vector<float3>& positions) {
    std::vector<Vertex> vertices(positions.size());
    for (size_t i = 0; i < positions.size(); ++i) {
        const float3& p = positions[i];
        vertices[i].position = p;
        vertices[i].color = i < s.VColors.size() ? s.VColors[i] : float3{1, 1, 1};
        vertices[i].uv = i < s.UV.size() ? s.UV[i] : float2{(p.x + 1) * 0.5f, (p.z + 1) * 0.5f};
    }
    return vertices;
}

std::vector<float3> RestPositions(const shapeProp& s) {
    std::vector<float3> positions(s.vert.size());
    for (size_t i = 0; i < s.vert.size(); ++i) positions[i] = {s.vert[i].x, s.vert[i].y, s.vert[i].z};
    return positions;
}

// Decides whether a new mesh gets a dynamic vertex buffer, and whether SkinnedPositions goes
// beyond the rest pose.
bool HasSkin(const shapeProp& s) { return !s.skins.empty() && !s.bones.empty(); }

// Key of a mesh whose counts differ from the cached one of its id or type.
uint64_t SizedKey(const shapeProp& s) {
    uint64_t h = IsPrimitive(s) ? 0x5eedull + static_cast<uint32_t>(s.type) : s.meshId;
    HashCombine(h, IsPrimitive(s) ? 1 : 2);
    HashCombine(h, s.vert.size());
    HashCombine(h, s.indices.size());
    return h;
}

// Compares counts only; the contents of the vertices are not looked at.
bool Fits(const MeshBuffers& m, const shapeProp& s) {
    return m.vertexCount == s.vert.size() && m.indexCount == s.indices.size();
}

}  // namespace

bool CreateMeshBuffers(gfx::Device* device, const std::vector<Vertex>& vertices, const std::vector<uint32_t>& indices,
                       const std::string& name, MeshBuffers& out, bool dynamic) {
    if (!device || vertices.empty() || indices.empty() || indices.size() % 3 != 0) return false;
    // Byte sizes must fit the buffer descriptions; counts must fit the 32-bit indices.
    if (vertices.size() > kMaxCount || indices.size() > kMaxCount) return false;
    // Bounds the byte sizes: at 32 bytes a vertex, the limit is 134217727 vertices.
    if (vertices.size() * sizeof(Vertex) > kMaxCount || indices.size() * sizeof(uint32_t) > kMaxCount) return false;
    for (uint32_t i : indices)
        if (i >= vertices.size()) return false;

    gfx::BufferDesc vb;
    vb.Name = name + " vertex buffer";
    vb.Size = vertices.size() * sizeof(Vertex);
    vb.BindFlags = gfx::BIND_VERTEX_BUFFER;
    const gfx::BufferData vertexData{vertices.data(), vb.Size};
    RefPtr<gfx::Buffer> vertexBuffer;
    // A dynamic buffer starts without data, so UpdateSkinnedVertexBuffer must fill it before it is
    // drawn. A static one is immutable and takes its vertices here.
    if (dynamic) {
        vb.Usage = gfx::USAGE_DYNAMIC;
        vb.CPUAccessFlags = gfx::CPU_ACCESS_WRITE;
        vertexBuffer = device->CreateBuffer(vb);
    } else {
        vb.Usage = gfx::USAGE_IMMUTABLE;
        vertexBuffer = device->CreateBuffer(vb, &vertexData);
    }
    gfx::BufferDesc ib;
    ib.Name = name + " index buffer";
    ib.Size = indices.size() * sizeof(uint32_t);
    ib.BindFlags = gfx::BIND_INDEX_BUFFER;
    ib.Usage = gfx::USAGE_IMMUTABLE;
    const gfx::BufferData indexData{indices.data(), ib.Size};
    RefPtr<gfx::Buffer> indexBuffer = device->CreateBuffer(ib, &indexData);
    // The output is written only once both buffers exist, so on failure the caller's struct is
    // unchanged.
    if (!vertexBuffer || !indexBuffer) return false;
    out.vertexBuffer = std::move(vertexBuffer);
    out.indexBuffer = std::move(indexBuffer);
    out.indexCount = static_cast<uint32_t>(indices.size());
    out.vertexCount = static_cast<uint32_t>(vertices.size());
    out.dynamic = dynamic;
    return true;
}

// Looks in the shared cache first, then among the sized meshes, and only then builds buffers. The
// returned pointer refers to a cache entry, which stays in place when other meshes are added.
bool GetOrCreateMesh(gfx::Device* device, const shapeProp& shape, MeshBuffers** out) {
    const bool primitive = IsPrimitive(shape);
    MeshBuffers* cached = nullptr;
    if (primitive) {
        auto it = s_BuiltinMeshes.find(shape.type);
        if (it != s_BuiltinMeshes.end()) cached = &it->second;
    } else {
        auto it = s_MeshBuffers.find(shape.meshId);
        if (it != s_MeshBuffers.end()) cached = &it->second;
    }
    // A shape whose counts differ from the cached mesh of its key gets a mesh of its own, so
    // uploads and index buffers never reach past what the shared buffer holds.
    const bool sized = cached && !Fits(*cached, shape);
    if (cached && !sized) {
        *out = cached;
        return true;
    }
    if (sized) {
        auto it = s_SizedMeshes.find(SizedKey(shape));
        // The key is a hash, so the counts are checked again; an entry that does not fit is
        // rebuilt and replaced below.
        if (it != s_SizedMeshes.end() && Fits(it->second, shape)) {
            *out = &it->second;
            return true;
        }
    }

    MeshBuffers mesh;
    // The rest pose goes into static buffers. For a skinned shape it only supplies the vertex
    // count and the bounds for the index check.
    const bool ok = CreateMeshBuffers(device, BuildVertices(shape, RestPositions(shape)), shape.indices, shape.name,
                                      mesh, HasSkin(shape));
    if (ok) {
        MeshBuffers* stored;
        if (sized) stored = &(s_SizedMeshes[SizedKey(shape)] = std::move(mesh));
        else if (primitive) {
            // Success clears the failure mark, so a later failure for this type is reported again.
            s_InvalidBuiltinTypes.erase(shape.type);
            stored = &(s_BuiltinMeshes[shape.type] = std::move(mesh));
        } else {
            s_InvalidMeshIds.erase(shape.meshId);
            stored = &(s_MeshBuffers[shape.meshId] = std::move(mesh));
        }
        *out = stored;
        return true;
    }
    if (primitive) {
        // The insert succeeds only the first time, so a mesh that fails on every frame is logged
        // once, though creation is tried again on each call.
        if (s_InvalidBuiltinTypes.insert(shape.type).second)
            std::cerr << "Failed to create GPU buffers for built-in shape type " << shape.type << std::endl;
    } else if (s_InvalidMeshIds.insert(shape.meshId).second) {
        std::cerr << "Failed to create GPU buffers for mesh " << shape.name << std::endl;
    }
    return false;
}

// Makes one index buffer per material. The indices still refer to the shape's full vertex list, so
// every batch is drawn with the vertex buffer from GetOrCreateMesh.
const std::vector<MaterialIndexBatch>* GetMaterialBatches(gfx::Device* device, const shapeProp& shape) {
    const uint64_t h = ContentHash(shape);
    auto hit = s_MaterialBatchCache.find(h);
    if (hit != s_MaterialBatchCache.end()) return &hit->second.batches;

    const std::map<int32_t, std::vector<uint32_t>> lists = SplitByMaterial(shape);

    MaterialBatchCache cache;
    for (const auto& [material, list] : lists) {
        // Leaving here or on a failed buffer caches nothing, so the next call starts over. A shape
        // without valid triangles skips the loop and caches an empty list.
        if (list.size() > kMaxCount || list.size() * sizeof(uint32_t) > kMaxCount || !device) return nullptr;
        gfx::BufferDesc desc;
        desc.Name = shape.name + " material zone indices";
        desc.Size = list.size() * sizeof(uint32_t);
        desc.BindFlags = gfx::BIND_INDEX_BUFFER;
        desc.Usage = gfx::USAGE_IMMUTABLE;
        const gfx::BufferData data{list.data(), desc.Size};
        MaterialIndexBatch batch;
        batch.materialIndex = material;
        batch.indexBuffer = device->CreateBuffer(desc, &data);
        if (!batch.indexBuffer) return nullptr;
        batch.indexCount = static_cast<uint32_t>(list.size());
        cache.batches.push_back(std::move(batch));
    }
    // Entries of an unordered_map do not move when others are inserted, so RenderMeshes can hold
    // these pointers while it collects further shapes.
    return &(s_MaterialBatchCache[h] = std::move(cache)).batches;
}

// Linear blend skinning with the first joint matrix set and the first skin. Each vertex becomes
// the weighted mean of its position under the joints that affect it.
std::vector<float3> SkinnedPositions(const shapeProp& shape) {
    std::vector<float3> positions = RestPositions(shape);
    if (!HasSkin(shape) || shape.jointMatrices.empty() || shape.jointMatrices[0].empty() ||
        shape.skins[0].boneIndices.empty())
        return positions;
    const std::vector<float4x4>& joints = shape.jointMatrices[0];
    const std::vector<uint32_t>& boneIndices = shape.skins[0].boneIndices;
    std::vector<float3> sum(positions.size(), float3{0, 0, 0});
    std::vector<float> weights(positions.size(), 0.0f);
    // Matrix j belongs to the bone named by boneIndices[j]; surplus entries on either side are
    // ignored.
    for (size_t j = 0; j < joints.size() && j < boneIndices.size(); ++j) {
        const uint32_t b = boneIndices[j];
        if (b >= shape.bones.size()) continue;
        for (const boneWeight& w : shape.bones[b].weights) {
            if (w.vertexIndex >= positions.size() || !std::isfinite(w.weight) || !(w.weight > 0)) continue;
            // positions still holds the rest pose throughout this loop, so each joint transforms
            // the original point and not a partly skinned one.
            sum[w.vertexIndex] += TransformPoint(positions[w.vertexIndex], joints[j]) * w.weight;
            weights[w.vertexIndex] += w.weight;
        }
    }
    // Dividing by the total lets weights sum to something other than 1: weights 0.6 and 0.2 on x =
    // 1 and x = 5 give 1.6 / 0.8 = 2. A vertex with no usable weight keeps its rest position.
    for (size_t i = 0; i < positions.size(); ++i)
        if (weights[i] > 1e-6f) positions[i] = sum[i] / weights[i];
    return positions;
}

bool UpdateSkinnedVertexBuffer(gfx::Context* context, const shapeProp& shape, MeshBuffers& mesh) {
    if (!mesh.dynamic) return true;
    // The copy below is sized by the shape, so its vertex count must equal that of the mapped
    // buffer.
    if (!context || mesh.vertexCount != shape.vert.size()) return false;
    const std::vector<Vertex> vertices = BuildVertices(shape, SkinnedPositions(shape));
    // The whole buffer is rewritten, so its previous contents may be discarded.
    void* mapped = context->MapBuffer(mesh.vertexBuffer.get(), gfx::MAP_WRITE, gfx::MAP_FLAG_DISCARD);
    if (!mapped) return false;
    std::memcpy(mapped, vertices.data(), vertices.size() * sizeof(Vertex));
    context->UnmapBuffer(mesh.vertexBuffer.get());
    return true;
}

}  // namespace pipeline
