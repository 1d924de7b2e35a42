// The material split against the search it replaced, kept here as the oracle: each triangle
// looks its three positions up in every zone's list, zones by ascending key.
#include "core/render/material_split.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <string>

namespace {

// Builds each list by walking the triangles in index order, so comparing it with SplitByMaterial
// also checks the order inside a list. A material that receives no triangle has no entry, because
// the map is only touched for a triangle that is kept.
std::map<int32_t, std::vector<uint32_t>> SearchedSplit(const shapeProp& shape) {
    std::vector<int32_t> zoneKeys;
    for (const auto& zone : shape.MatZones) zoneKeys.push_back(zone.first);
    // MatZones is an unordered map with no fixed walk order; the sort is what makes the first
    // match below the match with the lowest key.
    std::sort(zoneKeys.begin(), zoneKeys.end());
    const auto whole = shape.MatAssignments.find(-1);
    const int32_t defaultMaterial = whole != shape.MatAssignments.end() ? whole->second : -1;
    // The comparison is exact and ignores w: minus zero equals zero, infinity equals itself, and
    // NaN equals nothing, so a triangle with a NaN corner is in no zone.
    auto inZone = [](const std::vector<float3>& zone, const float4& v) {
        for (const float3& p : zone)
            if (p.x == v.x && p.y == v.y && p.z == v.z) return true;
        return false;
    };
    std::map<int32_t, std::vector<uint32_t>> lists;
    const size_t vertexCount = shape.vert.size();
    // Adding to t instead of subtracting from size() keeps an empty index list from wrapping
    // around. With 8 indices t takes 0 and 3, and the last two indices are dropped.
    for (size_t t = 0; t + 2 < shape.indices.size(); t += 3) {
        const uint32_t a = shape.indices[t], b = shape.indices[t + 1], c = shape.indices[t + 2];
        // Must come before the zone search, which reads vert at these indices without a check.
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        int32_t material = defaultMaterial;
        for (int32_t key : zoneKeys) {
            const std::vector<float3>& zone = shape.MatZones.at(key);
            if (inZone(zone, shape.vert[a]) && inZone(zone, shape.vert[b]) && inZone(zone, shape.vert[c])) {
                const auto assigned = shape.MatAssignments.find(key);
                if (assigned != shape.MatAssignments.end()) material = assigned->second;
                // The first zone that holds all three corners ends the search even when it has no
                // assignment; the default then stays and higher zones are not asked.
                break;
            }
        }
        std::vector<uint32_t>& list = lists[material];
        list.insert(list.end(), {a, b, c});
    }
    return lists;
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

shapeProp Mesh(std::vector<float4> vert, std::vector<uint32_t> indices,
               std::unordered_map<int32_t, std::vector<float3>> zones = {},
               std::unordered_map<int32_t, int32_t> assignments = {}) {
    shapeProp s;
    s.vert = std::move(vert);
    s.indices = std::move(indices);
    s.MatZones = std::move(zones);
    s.MatAssignments = std::move(assignments);
    return s;
}

// Two triangles of a quad: 0 1 2 on the left, 1 3 2 on the right.
const std::vector<float4> kQuad = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
const std::vector<uint32_t> kQuadIndices = {0, 1, 2, 1, 3, 2};
// Triangle 1 3 2 shares two corners with this zone and lacks only (1, 1, 0), so it stays outside.
const std::vector<float3> kLeft = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
const std::vector<float3> kAll = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};

}  // namespace

// Each row runs through both the split and the search, so the oracle is itself held to results
// written by hand. In the row with a repeated position, zone 0 has three entries but only two
// distinct points: triangle 0 1 2 misses its third corner there and falls to zone 1, material 8.
TEST(MaterialSplit, GivesTheBatchesOfTheSearchOnATableOfMeshes) {
    const struct {
        const char* name;
        shapeProp shape;
        std::map<int32_t, std::vector<uint32_t>> expected;
    } cases[] = {
        {"no zones, no assignments", Mesh(kQuad, kQuadIndices), {{-1, kQuadIndices}}},
        {"only a whole-shape assignment", Mesh(kQuad, kQuadIndices, {}, {{-1, 2}}), {{2, kQuadIndices}}},
        {"a zone over the left triangle", Mesh(kQuad, kQuadIndices, {{0, kLeft}}, {{0, 4}}),
         {{-1, {1, 3, 2}}, {4, {0, 1, 2}}}},
        {"the lower key of two zones decides", Mesh(kQuad, kQuadIndices, {{5, kAll}, {3, kAll}}, {{3, 7}, {5, 9}}),
         {{7, kQuadIndices}}},
        {"a lower zone without assignment keeps the default, even when a higher one has one",
         Mesh(kQuad, kQuadIndices, {{5, kAll}, {3, kAll}}, {{-1, 1}, {5, 9}}), {{1, kQuadIndices}}},
        {"two vertices in a zone are not enough", Mesh(kQuad, kQuadIndices, {{0, {{0, 0, 0}, {1, 0, 0}}}}, {{0, 4}}),
         {{-1, kQuadIndices}}},
        {"minus zero matches zero",
         Mesh({{-0.0f, 0, 0, 1}, {1, -0.0f, 0, 1}, {0, 1, -0.0f, 1}}, {0, 1, 2}, {{0, kLeft}}, {{0, 4}}),
         {{4, {0, 1, 2}}}},
        {"NaN matches nothing, infinity matches itself",
         Mesh({{kNaN, 0, 0, 1}, {kInf, 0, 0, 1}, {0, 1, 0, 1}, {1, 0, 0, 1}}, {0, 1, 2, 1, 2, 3},
              {{0, {{kNaN, 0, 0}, {kInf, 0, 0}, {0, 1, 0}, {1, 0, 0}}}}, {{0, 4}}),
         {{-1, {0, 1, 2}}, {4, {1, 2, 3}}}},
        {"out-of-range triangles and a ragged tail are left out",
         Mesh(kQuad, {0, 1, 2, 1, 3, 4, 0, 1}, {{0, kLeft}}, {{0, 4}}), {{4, {0, 1, 2}}}},
        {"a position listed twice and in several zones",
         Mesh(kQuad, kQuadIndices, {{0, {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}}, {1, kAll}, {2, kLeft}},
              {{1, 8}, {2, 6}}),
         {{8, kQuadIndices}}},
        {"an empty zone and an assignment of a zone that does not exist",
         Mesh(kQuad, kQuadIndices, {{0, {}}}, {{0, 4}, {6, 5}}), {{-1, kQuadIndices}}},
        {"shared vertices split between materials, order kept",
         Mesh(kQuad, {1, 3, 2, 0, 1, 2, 1, 3, 2}, {{0, kLeft}}, {{0, 4}}), {{-1, {1, 3, 2, 1, 3, 2}}, {4, {0, 1, 2}}}},
        {"no triangles", Mesh(kQuad, {}), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pipeline::SplitByMaterial(c.shape), c.expected) << c.name;
        EXPECT_EQ(SearchedSplit(c.shape), c.expected) << c.name;
    }
}

// The seeds are fixed and the failing one is printed, so a failure can be repeated with the same
// standard library; the distribution's results may differ between libraries.
TEST(MaterialSplit, RandomMeshesSplitAsTheSearchSplitsThem) {
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        std::mt19937 random(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
        // Positions from a small grid, so that vertices repeat and zones overlap; a few special values.
        const float values[] = {0.0f, -0.0f, 1.0f, 2.5f, -1.0f, kNaN, kInf};
        auto value = [&] { return values[pick(0, 6)]; };
        shapeProp s;
        const int vertices = pick(1, 40);
        for (int i = 0; i < vertices; ++i) s.vert.push_back({value(), value(), value(), 1});
        const int indices = pick(0, 120);
        // Both bounds of pick are inclusive, so indices run up to two past the last vertex: with
        // 10 vertices, 10 and 11 are out of range. The count need not be a multiple of three,
        // which leaves ragged tails.
        for (int i = 0; i < indices; ++i) s.indices.push_back(static_cast<uint32_t>(pick(0, vertices + 1)));
        const int zones = pick(0, 6);
        for (int z = 0; z < zones; ++z) {
            // A key drawn twice returns the same list, which then grows, so there can be fewer
            // zones than drawn. A size of 0 leaves an empty zone.
            std::vector<float3>& zone = s.MatZones[pick(-2, 8)];
            const int size = pick(0, 30);
            for (int i = 0; i < size; ++i) {
                // About half of the entries copy a vertex, which makes it likelier that a zone
                // holds all three corners of a triangle.
                if (pick(0, 1)) {
                    const float4& v = s.vert[static_cast<size_t>(pick(0, vertices - 1))];
                    zone.push_back({v.x, v.y, v.z});
                } else {
                    zone.push_back({value(), value(), value()});
                }
            }
        }
        const int assignments = pick(0, 6);
        // Keys may name zones that do not exist, and a repeated key overwrites the earlier
        // material. A drawn material of -1 shares its list with triangles that have no assignment.
        for (int i = 0; i < assignments; ++i) s.MatAssignments[pick(-1, 8)] = pick(-1, 5);
        ASSERT_EQ(pipeline::SplitByMaterial(s), SearchedSplit(s)) << "seed " << seed;
    }
}
