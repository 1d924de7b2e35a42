#include "core/render/material_split.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace pipeline {

namespace {

constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();

// A position as equal floats compare it: 0 and -0 are one key. NaN, which equals nothing, is
// never stored or looked up.
struct Position {
    float x, y, z;
    bool operator==(const Position& o) const { return x == o.x && y == o.y && z == o.z; }
};

uint64_t Bits(float f) {
    if (f == 0.0f) return 0;
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

struct PositionHash {
    size_t operator()(const Position& p) const {
        uint64_t h = Bits(p.x) * 0x9e3779b97f4a7c15ull;
        h = (h ^ (h >> 29) ^ Bits(p.y)) * 0xbf58476d1ce4e5b9ull;
        h = (h ^ (h >> 31) ^ Bits(p.z)) * 0x94d049bb133111ebull;
        return static_cast<size_t>(h ^ (h >> 32));
    }
};

bool Comparable(float x, float y, float z) { return !std::isnan(x) && !std::isnan(y) && !std::isnan(z); }

// The zones that hold each position: for every position a chain of zone ordinals, ascending,
// each ordinal once, kept in one array.
struct ZoneChains {
    struct Link {
        uint32_t zone;
        uint32_t next;
    };
    struct Ends {
        uint32_t head, tail;
    };
    std::vector<Link> links;
    std::unordered_map<Position, Ends, PositionHash> at;

    void Add(const float3& p, uint32_t zone) {
        if (!Comparable(p.x, p.y, p.z)) return;
        const auto [it, added] = at.try_emplace(Position{p.x, p.y, p.z}, Ends{kNone, kNone});
        Ends& ends = it->second;
        if (!added && links[ends.tail].zone == zone) return;  // listed twice in one zone
        const uint32_t link = static_cast<uint32_t>(links.size());
        links.push_back({zone, kNone});
        if (added) ends.head = link;
        else links[ends.tail].next = link;
        ends.tail = link;
    }

    // The first link of the vertex's chain, kNone when no zone holds it.
    uint32_t Head(const float4& v) const {
        if (!Comparable(v.x, v.y, v.z)) return kNone;
        const auto it = at.find(Position{v.x, v.y, v.z});
        return it == at.end() ? kNone : it->second.head;
    }

    // The lowest zone ordinal on all three chains, kNone when they share none.
    uint32_t FirstCommon(uint32_t a, uint32_t b, uint32_t c) const {
        while (a != kNone && b != kNone && c != kNone) {
            const uint32_t za = links[a].zone, zb = links[b].zone, zc = links[c].zone;
            if (za == zb && zb == zc) return za;
            const uint32_t top = std::max({za, zb, zc});
            while (a != kNone && links[a].zone < top) a = links[a].next;
            while (b != kNone && links[b].zone < top) b = links[b].next;
            while (c != kNone && links[c].zone < top) c = links[c].next;
        }
        return kNone;
    }
};

}  // namespace

std::map<int32_t, std::vector<uint32_t>> SplitByMaterial(const shapeProp& shape) {
    const auto whole = shape.MatAssignments.find(-1);
    const int32_t defaultMaterial = whole != shape.MatAssignments.end() ? whole->second : -1;

    // Zones by ascending key, each with the material it assigns (or the default).
    std::vector<int32_t> keys;
    keys.reserve(shape.MatZones.size());
    size_t positions = 0;
    for (const auto& [key, zone] : shape.MatZones) {
        keys.push_back(key);
        positions += zone.size();
    }
    std::sort(keys.begin(), keys.end());
    std::vector<int32_t> zoneMaterial(keys.size(), defaultMaterial);
    ZoneChains chains;
    chains.links.reserve(positions);
    chains.at.reserve(positions);
    for (uint32_t z = 0; z < keys.size(); ++z) {
        if (const auto assigned = shape.MatAssignments.find(keys[z]); assigned != shape.MatAssignments.end())
            zoneMaterial[z] = assigned->second;
        for (const float3& p : shape.MatZones.at(keys[z])) chains.Add(p, z);
    }

    const size_t vertexCount = shape.vert.size();
    std::vector<uint32_t> heads;
    if (!chains.at.empty()) {
        heads.resize(vertexCount);
        for (size_t i = 0; i < vertexCount; ++i) heads[i] = chains.Head(shape.vert[i]);
    }

    std::map<int32_t, std::vector<uint32_t>> lists;
    std::vector<uint32_t>* last = nullptr;
    int32_t lastMaterial = 0;
    for (size_t t = 0; t + 2 < shape.indices.size(); t += 3) {
        const uint32_t a = shape.indices[t], b = shape.indices[t + 1], c = shape.indices[t + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
        int32_t material = defaultMaterial;
        if (!heads.empty()) {
            const uint32_t zone = chains.FirstCommon(heads[a], heads[b], heads[c]);
            if (zone != kNone) material = zoneMaterial[zone];
        }
        if (!last || material != lastMaterial) {
            last = &lists[material];
            lastMaterial = material;
        }
        last->insert(last->end(), {a, b, c});
    }
    return lists;
}

}  // namespace pipeline
