/*
 * Builds the vertices, indices, colours and texture coordinates of the built-in shapes. CreateMesh
 * picks a generator by the object's type, and the generators hand their triangles to AddTriangle,
 * which merges equal corners through the map and sets the winding from a reference direction. The
 * map holds indices into the object's vert, so it must stay with that one object while a shape is
 * built. Texture coordinates come last, because they are derived from the finished vertices.
 */
#include "core/scene/shapes.h"

#include <cmath>
#include <string>
#include <utility>

namespace Shapes {
namespace {

constexpr float3 kVertexColor{0.9f, 0.41f, 0.25f};
constexpr float kTwoPi = 6.2831855f;
constexpr int kSegments = 24;

// Angle i of n equal steps around a full turn, in single precision.
float Step(int i, int n) { return (static_cast<float>(i) * kTwoPi) / static_cast<float>(n); }
float Middle(int i, int n) { return (Step(i, n) + Step(i + 1, n)) * 0.5f; }

// Rim point at angle i around the y axis, radius 1, at height y.
float3 Rim(int i, float y) {
    // i may equal kSegments, which closes the ring. The sine is then about 1.7e-7 instead of 0,
    // but MakePositionKey rounds both to the same key, so the seam shares its vertices.
    const float theta = Step(i, kSegments);
    return {std::cos(theta), y, std::sin(theta)};
}

void CreateCone(shapeProp& object, VertexMap& map) {
    const float3 apex{0, 1, 0};
    const float3 baseCentre{0, -1, 0};
    for (int i = 0; i < kSegments; ++i) {
        const float mid = Middle(i, kSegments);
        // The side falls 2 units while the radius grows by 1, so its normal rises 0.5 for each
        // unit outwards.
        AddTriangle(object, map, Rim(i, -1), Rim(i + 1, -1), apex, {std::cos(mid), 0.5f, std::sin(mid)});
        AddTriangle(object, map, baseCentre, Rim(i + 1, -1), Rim(i, -1), {0, -1, 0});
    }
}

void CreatePlane(shapeProp& object, VertexMap& map) {
    // One face only, turned towards +y; there are no triangles for the underside.
    const float3 p0{-1, 0, -1}, p1{1, 0, -1}, p2{1, 0, 1}, p3{-1, 0, 1};
    AddTriangle(object, map, p0, p2, p1, {0, 1, 0});
    AddTriangle(object, map, p0, p3, p2, {0, 1, 0});
}

void CreateOctahedron(shapeProp& object, VertexMap& map) {
    // Listed in order around the y axis, so neighbours share an edge and the modulo below joins
    // the last to the first. The sum of a face's corners points away from the centre: face 0 above
    // gives (1, 1, 1).
    const float3 equator[4] = {{1, 0, 0}, {0, 0, 1}, {-1, 0, 0}, {0, 0, -1}};
    const float3 top{0, 1, 0}, bottom{0, -1, 0};
    for (int i = 0; i < 4; ++i) {
        const float3 p = equator[i], q = equator[(i + 1) % 4];
        AddTriangle(object, map, top, p, q, p + q + top);
        AddTriangle(object, map, bottom, q, p, p + q + bottom);
    }
}

// Planar texture coordinates from the x-z position, unless every vertex already has one.
void FillPlanarUV(shapeProp& object) {
    // When the counts differ, all coordinates are computed anew, including those already there.
    // Positions from -1 to 1 map to 0 to 1; y is ignored, so the cube corners (1, 1, 1) and (1,
    // -1, 1) both get (1, 1).
    if (object.UV.size() == object.vert.size()) return;
    object.UV.resize(object.vert.size());
    for (size_t i = 0; i < object.vert.size(); ++i)
        object.UV[i] = {(object.vert[i].x + 1) * 0.5f, (object.vert[i].z + 1) * 0.5f};
}

}  // namespace

size_t PositionKeyHash::operator()(const PositionKey& key) const {
    // Negative coordinates wrap to large unsigned values, which is well defined. Mixing in the
    // shifted h makes the order of the coordinates count.
    uint64_t h = static_cast<uint64_t>(key.x);
    h ^= static_cast<uint64_t>(key.y) + 0x9e3779b9ull + (h << 6) + (h >> 2);
    h ^= static_cast<uint64_t>(key.z) + 0x9e3779b9ull + (h << 6) + (h >> 2);
    return static_cast<size_t>(h);
}

// Rounds to millionths of a unit, so 0.5 becomes 500000, and 0 and -0 share a key. Corners
// computed along slightly different ways can thus still meet in one vertex.
PositionKey MakePositionKey(float3 p) {
    return {std::llround(static_cast<double>(p.x) * 1e6), std::llround(static_cast<double>(p.y) * 1e6),
            std::llround(static_cast<double>(p.z) * 1e6)};
}

void AddTriangle(shapeProp& object, VertexMap& map, float3 a, float3 b, float3 c, float3 ref) {
    const float3 n = cross(b - a, c - a);
    // The cross product is twice the triangle's area long, so this drops areas up to about 5e-7.
    // The sphere relies on it at the poles, where one triangle of each quad shrinks to a line.
    if (dot(n, n) <= 1e-12f) return;
    // After the swap, cross(b - a, c - a) points to the side of ref, so callers need not care
    // about corner order. ref needs no unit length, only the right side of the face.
    if (dot(n, ref) < 0) std::swap(b, c);
    uint32_t index[3];
    const float3 corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        // The current vertex count is the index a new corner will get; for a known key the earlier
        // index stays and this value is ignored.
        const auto [slot, inserted] = map.try_emplace(MakePositionKey(corners[k]),
                                                      static_cast<uint32_t>(object.vert.size()));
        // Position and colour are added together so that VColors stays parallel to vert.
        if (inserted) {
            object.vert.push_back({corners[k].x, corners[k].y, corners[k].z, 1});
            object.VColors.push_back(kVertexColor);
        }
        index[k] = slot->second;
    }
    // Corners with a measurable area between them can still round to one key, and would then leave
    // a triangle with a repeated index.
    if (index[0] == index[1] || index[1] == index[2] || index[0] == index[2]) return;
    object.indices.insert(object.indices.end(), {index[0], index[1], index[2]});
}

void CreateCube(shapeProp& object, VertexMap& map) {
    // Bits 0, 1 and 2 choose the sign of x, y and z: 5 is (1, -1, 1).
    auto corner = [](int bits) {
        return float3{(bits & 1) ? 1.0f : -1.0f, (bits & 2) ? 1.0f : -1.0f, (bits & 4) ? 1.0f : -1.0f};
    };
    struct Face {
        int i0, i1, i2, i3;
        float3 ref;
    };
    // The four corners go around the face, so that the triangles 0-1-2 and 0-2-3 fill it. Faces
    // share corners after merging, which leaves 8 vertices for 36 indices.
    const Face faces[6] = {
        {0, 2, 3, 1, {0, 0, -1}}, {4, 5, 7, 6, {0, 0, 1}}, {0, 1, 5, 4, {0, -1, 0}},
        {2, 6, 7, 3, {0, 1, 0}},  {0, 4, 6, 2, {-1, 0, 0}}, {1, 3, 7, 5, {1, 0, 0}},
    };
    for (const Face& f : faces) {
        AddTriangle(object, map, corner(f.i0), corner(f.i1), corner(f.i2), f.ref);
        AddTriangle(object, map, corner(f.i0), corner(f.i2), corner(f.i3), f.ref);
    }
}

void CreateSphere(shapeProp& object, VertexMap& map, bool inward) {
    constexpr int kStacks = 16;
    auto point = [](int k, int j) {
        // 0.0625 is 1 / kStacks, so the two must change together; k = 0 is the top pole and k = 8
        // the equator.
        const float phi = (static_cast<float>(k) * 3.1415927f) * 0.0625f;
        const float r = std::sin(phi);
        const float theta = Step(j, kSegments);
        return float3{std::cos(theta) * r, std::cos(phi), std::sin(theta) * r};
    };
    // Inward reverses the reference direction, and with it the winding, for a sphere seen from
    // inside.
    const float s = inward ? -1.0f : 1.0f;
    for (int b = 0; b < kStacks; ++b) {
        for (int i = 0; i < kSegments; ++i) {
            const float3 p00 = point(b, i), p01 = point(b, i + 1), p10 = point(b + 1, i), p11 = point(b + 1, i + 1);
            // The sphere is centred on the origin, so the sum of the corners already points
            // outwards.
            const float3 ref = (p00 + p01 + p10 + p11) * s;
            AddTriangle(object, map, p00, p10, p11, ref);
            AddTriangle(object, map, p00, p11, p01, ref);
        }
    }
}

void CreateCylinder(shapeProp& object, VertexMap& map) {
    const float3 topCentre{0, 1, 0}, bottomCentre{0, -1, 0};
    for (int i = 0; i < kSegments; ++i) {
        const float mid = Middle(i, kSegments);
        // Level with the x-z plane, as the wall is upright; the caps take straight up and down
        // instead.
        const float3 side{std::cos(mid), 0, std::sin(mid)};
        const float3 b0 = Rim(i, -1), b1 = Rim(i + 1, -1), t0 = Rim(i, 1), t1 = Rim(i + 1, 1);
        AddTriangle(object, map, b0, b1, t1, side);
        AddTriangle(object, map, b0, t1, t0, side);
        AddTriangle(object, map, topCentre, t0, t1, {0, 1, 0});
        AddTriangle(object, map, bottomCentre, b1, b0, {0, -1, 0});
    }
}

void CreateTorus(shapeProp& object, VertexMap& map) {
    constexpr int kMajor = 24, kMinor = 12;
    constexpr float kRing = 0.7f, kTube = 0.3f;
    auto q = [](float u, float v) {
        // The outer radius is 0.7 + 0.3 = 1 and the hole's radius 0.4.
        const float w = kRing + kTube * std::cos(v);
        return float3{std::cos(u) * w, kTube * std::sin(v), std::sin(u) * w};
    };
    for (int a = 0; a < kMajor; ++a) {
        const float u0 = Step(a, kMajor), u1 = Step(a + 1, kMajor), uMid = Middle(a, kMajor);
        for (int i = 0; i < kMinor; ++i) {
            const float v0 = Step(i, kMinor), v1 = Step(i + 1, kMinor), vMid = Middle(i, kMinor);
            // Points away from the middle of the tube, not from the origin: on the inner side, at
            // u = 0 and v = pi, it is (-1, 0, 0), towards the hole.
            const float3 ref{std::cos(uMid) * std::cos(vMid), std::sin(vMid), std::sin(uMid) * std::cos(vMid)};
            AddTriangle(object, map, q(u0, v0), q(u1, v0), q(u1, v1), ref);
            AddTriangle(object, map, q(u0, v0), q(u1, v1), q(u0, v1), ref);
        }
    }
}

void CreatePyramid(shapeProp& object, VertexMap& map) {
    const float3 a{-1, -1, -1}, b{1, -1, -1}, c{1, -1, 1}, d{-1, -1, 1}, e{0, 1, 0};
    AddTriangle(object, map, a, c, b, {0, -1, 0});
    AddTriangle(object, map, a, d, c, {0, -1, 0});
    // The reference directions of the sides are rough: the true normal here runs along (0, 1, -2),
    // and a positive dot product with it is enough.
    AddTriangle(object, map, a, b, e, {0, 1, -1});
    AddTriangle(object, map, b, c, e, {1, 1, 0});
    AddTriangle(object, map, c, d, e, {0, 1, 1});
    AddTriangle(object, map, d, a, e, {-1, 1, 0});
}

bool CreateMesh(shapeProp& object, int number) {
    // A new map for each call: vertices already in the object are kept but not merged with, and
    // new indices start after them.
    VertexMap map;
    const char* name = nullptr;
    switch (object.type) {
        case kCube: CreateCube(object, map); name = "Cube"; break;
        case kSphere: CreateSphere(object, map, false); name = "Sphere"; break;
        case kCone: CreateCone(object, map); name = "Cone"; break;
        case kCylinder: CreateCylinder(object, map); name = "Cylinder"; break;
        case kTorus: CreateTorus(object, map); name = "Torus"; break;
        case kPlane: CreatePlane(object, map); name = "Plane"; break;
        case kDLight: CreateOctahedron(object, map); name = "DLight"; break;
        case kPLight: CreateSphere(object, map, false); name = "PLight"; break;
        case kPyramid: CreatePyramid(object, map); name = "Piramid"; break;
        case kSkybox: CreateSphere(object, map, true); name = "Skybox"; break;
        // Other types, such as imported meshes, get no geometry or name here; they still have
        // their texture coordinates filled and are judged by what they hold.
        default: break;
    }
    if (name) {
        object.name = name;
        // 0 leaves the plain name, as in "Cube"; 3 gives "Cube 3".
        if (number != 0) object.name.append(" ").append(std::to_string(number));
    }
    FillPlanarUV(object);
    return !object.vert.empty() && !object.indices.empty();
}

}  // namespace Shapes
