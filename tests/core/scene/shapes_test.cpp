/*
 * Builds meshes with Shapes::CreateMesh and checks them by their geometry: counts, bounds, texture
 * coordinates, winding and closedness. The table kCases drives the main test, which reads
 * positions back through the index buffer. Smaller tests fix what such checks can't see, such as
 * exact vertex order, names, dropped triangles and the rounding of position keys. Each mesh goes
 * into a new shapeProp, since texture coordinates already present are kept.
 */
#include "core/scene/shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>
#include <utility>

namespace {

float3 At(const shapeProp& s, uint32_t i) { return {s.vert[i].x, s.vert[i].y, s.vert[i].z}; }

// t is the position of the triangle's first index in s.indices, not the triangle's number. The
// result is not normalized, as callers use only its sign. Corners (0, 0, 0), (0, 0, 1), (1, 0, 0)
// give (0, 1, 0).
float3 Normal(const shapeProp& s, size_t t) {
    const float3 a = At(s, s.indices[t]), b = At(s, s.indices[t + 1]), c = At(s, s.indices[t + 2]);
    return cross(b - a, c - a);
}

float3 Centroid(const shapeProp& s, size_t t) {
    return (At(s, s.indices[t]) + At(s, s.indices[t + 1]) + At(s, s.indices[t + 2])) / 3.0f;
}

// The counts of a closed row can be checked by hand: with three edges per two triangles, vertices
// - edges + triangles is 2, or 0 for the torus. The cube gives 8 - 18 + 12 = 2, the torus 288 -
// 864 + 576 = 0.
struct Case {
    int type;
    const char* name;
    size_t vertices;
    size_t triangles;
    float3 low, high;  // bounding box
    bool closed;       // every edge is shared by two triangles running it in opposite directions
};

const Case kCases[] = {
    {kCube, "Cube", 8, 12, {-1, -1, -1}, {1, 1, 1}, true},
    {kSphere, "Sphere", 362, 720, {-1, -1, -1}, {1, 1, 1}, true},
    {kCone, "Cone", 26, 48, {-1, -1, -1}, {1, 1, 1}, true},
    {kCylinder, "Cylinder", 50, 96, {-1, -1, -1}, {1, 1, 1}, true},
    {kTorus, "Torus", 288, 576, {-1, -0.3f, -1}, {1, 0.3f, 1}, true},
    {kPlane, "Plane", 4, 2, {-1, 0, -1}, {1, 0, 1}, false},
    {kDLight, "DLight", 6, 8, {-1, -1, -1}, {1, 1, 1}, true},
    {kPLight, "PLight", 362, 720, {-1, -1, -1}, {1, 1, 1}, true},
    {kPyramid, "Piramid", 5, 6, {-1, -1, -1}, {1, 1, 1}, true},
    {kSkybox, "Skybox", 362, 720, {-1, -1, -1}, {1, 1, 1}, true},
};

// Where a triangle should face away from: the centre, or for the torus the nearest tube centre.
float3 InsidePoint(int type, float3 centroid) {
    // The other closed shapes contain the origin, so the centroid itself points outwards.
    if (type != kTorus) return {0, 0, 0};
    const float r = std::sqrt(centroid.x * centroid.x + centroid.z * centroid.z);
    // The tube's centre line is a circle of radius 0.7 at y = 0: the outer reach 1 less the tube
    // radius 0.3. Dividing by r is fine because the hole keeps triangles well away from the axis.
    return {centroid.x / r * 0.7f, 0, centroid.z / r * 0.7f};
}

TEST(Shapes, EveryTypeHasItsCountsBoundsNameAndFacing) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        shapeProp s;
        s.type = c.type;
        ASSERT_TRUE(Shapes::CreateMesh(s, 0));
        EXPECT_EQ(s.name, c.name);
        EXPECT_EQ(s.vert.size(), c.vertices);
        ASSERT_EQ(s.indices.size(), c.triangles * 3);
        // These sizes are fatal on mismatch because the loop below indexes VColors and UV by
        // vertex number.
        ASSERT_EQ(s.VColors.size(), s.vert.size());
        ASSERT_EQ(s.UV.size(), s.vert.size());

        // The box starts inside out, so the first vertex sets both corners.
        float3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
        std::set<std::tuple<int64_t, int64_t, int64_t>> keys;
        for (size_t i = 0; i < s.vert.size(); ++i) {
            const float4& v = s.vert[i];
            EXPECT_EQ(v.w, 1.0f);
            for (int k = 0; k < 3; ++k) {
                low[k] = std::min(low[k], v[k]);
                high[k] = std::max(high[k], v[k]);
            }
            const Shapes::PositionKey key = Shapes::MakePositionKey({v.x, v.y, v.z});
            // Vertices whose coordinates round to the same key count as duplicates, so a shared
            // corner must be stored once and reached through the indices.
            EXPECT_TRUE(keys.insert({key.x, key.y, key.z}).second) << "duplicate vertex " << i;
            EXPECT_EQ(s.VColors[i], (float3{0.9f, 0.41f, 0.25f}));
            // The coordinates are a projection along y: x and z from -1 to 1 map to 0 to 1, so x =
            // 0.5 gives 0.75.
            EXPECT_NEAR(s.UV[i].x, (v.x + 1) * 0.5f, 1e-6f);
            EXPECT_NEAR(s.UV[i].y, (v.z + 1) * 0.5f, 1e-6f);
        }
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(low[k], c.low[k], 1e-5f) << "axis " << k;
            EXPECT_NEAR(high[k], c.high[k], 1e-5f) << "axis " << k;
        }

        // Skybox triangles face the centre, so their dot product is negative; the factor lets one
        // comparison serve both facings.
        const float facing = c.type == kSkybox ? -1.0f : 1.0f;
        std::map<std::pair<uint32_t, uint32_t>, int> edges;
        for (size_t t = 0; t < s.indices.size(); t += 3) {
            // Fatal, because Centroid and Normal use these indices without a range check.
            for (int k = 0; k < 3; ++k) ASSERT_LT(s.indices[t + k], s.vert.size());
            const float3 centroid = Centroid(s, t);
            // The plane passes through the origin, so a vector from there to its centroid would be
            // perpendicular to the normal and tell nothing; +y is used instead.
            const float3 outward = c.type == kPlane ? float3{0, 1, 0} : centroid - InsidePoint(c.type, centroid);
            EXPECT_GT(dot(Normal(s, t), outward) * facing, 0.0f) << "triangle " << t / 3;
            // Edges are counted with their direction, and % 3 closes the loop: indices 0, 1, 2
            // give 0-1, 1-2 and 2-0.
            for (int k = 0; k < 3; ++k) ++edges[{s.indices[t + k], s.indices[t + (k + 1) % 3]}];
        }
        if (c.closed) {
            for (const auto& [edge, count] : edges) {
                // A count of 2 would mean that two neighbours are wound differently or that more
                // than two triangles meet here; a missing reverse edge would mean a hole.
                EXPECT_EQ(count, 1) << edge.first << "-" << edge.second;
                EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << edge.first << "-" << edge.second;
            }
        }
    }
}

TEST(Shapes, NamesCarryTheNumber) {
    const std::tuple<int, int, const char*> cases[] = {
        {kCube, 3, "Cube 3"}, {kCube, 0, "Cube"}, {kPyramid, 2, "Piramid 2"}, {kSkybox, 1, "Skybox 1"},
        {kPLight, -4, "PLight -4"},
    };
    for (const auto& [type, number, name] : cases) {
        shapeProp s;
        s.type = type;
        // Number 0 leaves the bare name, while a negative number is still appended.
        Shapes::CreateMesh(s, number);
        EXPECT_EQ(s.name, name);
    }
}

TEST(Shapes, UnknownTypesMakeNothing) {
    for (int type : {10, -1, 1000}) {
        shapeProp s;
        s.type = type;
        s.name = "kept";
        EXPECT_FALSE(Shapes::CreateMesh(s, 5));
        // A refused type must also leave the shape as it was, so the name set beforehand survives.
        EXPECT_EQ(s.name, "kept");
        EXPECT_TRUE(s.vert.empty());
        EXPECT_TRUE(s.indices.empty());
        EXPECT_TRUE(s.UV.empty());
    }
}

TEST(Shapes, CubeAndPlaneOrderTheirVerticesAsBuilt) {
    shapeProp cube;
    cube.type = kCube;
    Shapes::CreateMesh(cube, 0);
    EXPECT_EQ(At(cube, 0), (float3{-1, -1, -1}));  // C0
    EXPECT_EQ(At(cube, 1), (float3{-1, 1, -1}));   // C2
    EXPECT_EQ(At(cube, 2), (float3{1, 1, -1}));    // C3
    // The face's second triangle reuses 0 and 2 along the diagonal and adds only vertex 3.
    EXPECT_EQ(std::vector<uint32_t>(cube.indices.begin(), cube.indices.begin() + 6),
              (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));

    shapeProp plane;
    plane.type = kPlane;
    Shapes::CreateMesh(plane, 0);
    const float3 order[] = {{-1, 0, -1}, {1, 0, 1}, {1, 0, -1}, {-1, 0, 1}};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(At(plane, i), order[i]);
    // The triangles share the edge between 0 and 1 and run it in opposite directions, which gives
    // them the same facing.
    EXPECT_EQ(plane.indices, (std::vector<uint32_t>{0, 1, 2, 0, 3, 1}));
    const float2 uv[] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(plane.UV[i], uv[i]);
}

TEST(Shapes, SkyboxHasTheSphereVerticesInAnotherOrder) {
    shapeProp sphere, sky;
    sphere.type = kSphere;
    sky.type = kSkybox;
    Shapes::CreateMesh(sphere, 0);
    Shapes::CreateMesh(sky, 0);
    auto keys = [](const shapeProp& s) {
        std::set<std::tuple<int64_t, int64_t, int64_t>> out;
        for (const float4& v : s.vert) {
            const Shapes::PositionKey k = Shapes::MakePositionKey({v.x, v.y, v.z});
            out.insert({k.x, k.y, k.z});
        }
        return out;
    };
    // Sets ignore order, so this compares positions alone; the vector comparison after it shows
    // that the order differs.
    EXPECT_EQ(keys(sphere), keys(sky));
    EXPECT_NE(sphere.vert, sky.vert);
}

TEST(Shapes, ExistingTextureCoordinatesAreKept) {
    shapeProp s;
    s.type = kPlane;
    // One entry for each of the plane's four vertices. The projection stays within 0 to 1, so 7
    // can't be a computed value.
    s.UV.assign(4, float2{7, 7});
    Shapes::CreateMesh(s, 0);
    for (const float2& uv : s.UV) EXPECT_EQ(uv, (float2{7, 7}));
}

TEST(Shapes, AddTriangleDropsDegenerateTriangles) {
    struct Case {
        const char* what;
        float3 a, b, c;
        size_t vertices, indices;
    };
    // The collinear triangle is dropped before any vertex is stored, the quantised one afterwards:
    // 1e-7 * 1e6 is 0.1, so its first two corners share the key (0, 0, 0) and only two vertices
    // are added. Its distant third corner keeps the cross product at about 0.14, clear of zero.
    const Case cases[] = {
        {"collinear", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 0, 0},
        {"collapses when quantised", {0, 0, 0}, {1e-7f, 0, 0}, {0, 1e6f, 1e6f}, 2, 0},
        {"regular", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shapeProp s;
        Shapes::VertexMap map;
        Shapes::AddTriangle(s, map, c.a, c.b, c.c, {0, 1, 0});
        EXPECT_EQ(s.vert.size(), c.vertices);
        EXPECT_EQ(s.VColors.size(), c.vertices);
        EXPECT_EQ(s.indices.size(), c.indices);
    }
    // Facing: (a, b, c) has normal -y; against ref +y it is stored as (a, c, b).
    shapeProp s;
    Shapes::VertexMap map;
    Shapes::AddTriangle(s, map, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
    EXPECT_EQ(At(s, 1), (float3{0, 0, 1}));
    EXPECT_GT(Normal(s, 0).y, 0.0f);
}

TEST(Shapes, PositionKeyRoundsHalfAwayFromZeroAndHashesAsSpecified) {
    const Shapes::PositionKey k = Shapes::MakePositionKey({-0.0000025f, 0.0000025f, 1.0f});
    EXPECT_EQ(k.z, 1000000);
    // The float nearest to 0.0000025 is not exactly that value, so the expected key is computed
    // from the same float widened to double. The mirrored x input then has to give the mirrored
    // key.
    EXPECT_EQ(k.y, static_cast<int64_t>(std::llround(static_cast<double>(0.0000025f) * 1e6)));
    EXPECT_EQ(k.x, -k.y);
    // The hash starts as x and mixes in y, then z, in unsigned 64-bit arithmetic that wraps on
    // overflow.
    uint64_t h = 1;
    h ^= 2 + 0x9e3779b9ull + (h << 6) + (h >> 2);
    h ^= 3 + 0x9e3779b9ull + (h << 6) + (h >> 2);
    EXPECT_EQ(Shapes::PositionKeyHash{}(Shapes::PositionKey{1, 2, 3}), h);
}

}  // namespace
