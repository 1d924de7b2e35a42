// The OBJ line reader: positions, texture coordinates, material zones and fan-triangulated faces.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/mesh_import.h"
#include "core/vertex_key_map.h"

namespace meshImport {
namespace {

constexpr uint64_t kMaxElements = std::numeric_limits<uint32_t>::max();  // 2^32 - 1

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f' || c == '\n'; }

// Reads one line the way stream extraction does: tokens and numbers separated by white space.
class LineCursor {
public:
    explicit LineCursor(std::string_view line) : p_(line.data()), end_(line.data() + line.size()) {}

    std::string_view Token() {
        SkipSpace();
        const char* start = p_;
        while (p_ != end_ && !IsSpace(*p_)) ++p_;
        return {start, static_cast<size_t>(p_ - start)};
    }

    // A float as stream extraction reads it; non-finite values and unreadable text fail.
    bool Float(float& out) {
        SkipSpace();
        const char* start = p_;
        if (start != end_ && *start == '+' && start + 1 != end_ && *(start + 1) != '-' && *(start + 1) != '+')
            ++start;
        auto [next, ec] = std::from_chars(start, end_, out);
        if (ec != std::errc() || !std::isfinite(out)) return false;
        p_ = next;
        return true;
    }

private:
    void SkipSpace() {
        while (p_ != end_ && IsSpace(*p_)) ++p_;
    }
    const char* p_;
    const char* end_;
};

// Bits of a coordinate for hashing; 0 and -0 compare equal, so both hash as 0.
uint32_t CoordinateBits(float v) {
    if (v == 0) v = 0;
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

size_t HashPosition(const float3& p) {
    uint64_t h = (uint64_t(CoordinateBits(p.x)) << 32 | CoordinateBits(p.y)) * 0x9E3779B97F4A7C15ull;
    h ^= CoordinateBits(p.z) + (h >> 29);
    return static_cast<size_t>(h * 0xC2B2AE3D27D4EB4Full >> 17);
}

// One material zone: its distinct positions in first-use order, kept distinct by an
// open-addressing set of indices into the list (exact float comparison).
class ZoneBuilder {
public:
    void Add(const float3& p) {
        if ((positions.size() + 1) * 2 > slots_.size()) Grow();
        const size_t mask = slots_.size() - 1;
        for (size_t i = HashPosition(p) & mask;; i = (i + 1) & mask) {
            if (slots_[i] == kEmpty) {
                slots_[i] = static_cast<uint32_t>(positions.size());
                positions.push_back(p);
                return;
            }
            if (positions[slots_[i]] == p) return;
        }
    }

    std::vector<float3> positions;

private:
    static constexpr uint32_t kEmpty = UINT32_MAX;

    void Grow() {
        slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, kEmpty);
        const size_t mask = slots_.size() - 1;
        for (uint32_t k = 0; k < positions.size(); ++k) {
            size_t i = HashPosition(positions[k]) & mask;
            while (slots_[i] != kEmpty) i = (i + 1) & mask;
            slots_[i] = k;
        }
    }

    std::vector<uint32_t> slots_;
};

}  // namespace

bool parseObjIndex(std::string_view text, uint64_t count, int64_t& out) {
    if (text.empty() || count == 0) return false;
    const char* first = text.data();
    const char* last = first + text.size();
    // The base-10 string-to-integer conversion accepts one leading '+' before the digits.
    if (*first == '+' && first + 1 != last && *(first + 1) != '-' && *(first + 1) != '+') ++first;
    int64_t value = 0;
    auto [next, ec] = std::from_chars(first, last, value, 10);
    if (ec != std::errc() || next != last || value == 0) return false;
    const int64_t index = value > 0 ? value - 1 : static_cast<int64_t>(count) + value;
    out = index;
    return index >= 0 && static_cast<uint64_t>(index) < count;
}

bool ReadObj(std::string_view text, MeshData& out) {
    std::vector<float3> positions;
    std::vector<float2> texcoords;
    MeshData mesh;
    VertexKeyMap keys;
    std::unordered_map<std::string, int32_t> zoneIds;
    std::unordered_map<int32_t, ZoneBuilder> zones;
    ZoneBuilder* currentZoneBuilder = nullptr;
    int32_t currentZone = -1;
    std::vector<uint32_t> face;
    // The zone each output vertex was last added to: repeated corners skip the zone's set.
    std::vector<int32_t> vertexZone;

    size_t pos = 0;
    while (pos < text.size()) {
        size_t newline = text.find('\n', pos);
        if (newline == std::string_view::npos) newline = text.size();
        LineCursor line(text.substr(pos, newline - pos));
        pos = newline + 1;

        const std::string_view keyword = line.Token();
        if (keyword == "v") {
            float3 p;
            if (!line.Float(p.x) || !line.Float(p.y) || !line.Float(p.z)) return false;
            if (positions.size() >= kMaxElements) return false;
            positions.push_back(p);
        } else if (keyword == "vt") {
            float2 t;
            if (!line.Float(t.x) || !line.Float(t.y)) return false;
            if (texcoords.size() >= kMaxElements) return false;
            texcoords.push_back(t);
        } else if (keyword == "usemtl") {
            const std::string_view name = line.Token();
            if (name.empty()) continue;
            auto [it, inserted] = zoneIds.try_emplace(std::string(name), static_cast<int32_t>(zoneIds.size()));
            currentZone = it->second;
            currentZoneBuilder = nullptr;  // the zone itself appears with its first triangle
        } else if (keyword == "f") {
            face.clear();
            for (std::string_view token = line.Token(); !token.empty() && token[0] != '#'; token = line.Token()) {
                const size_t slash = token.find('/');
                const std::string_view posText = token.substr(0, slash);
                std::string_view texText;
                if (slash != std::string_view::npos) {
                    const size_t slash2 = token.find('/', slash + 1);
                    texText = token.substr(slash + 1, slash2 == std::string_view::npos ? std::string_view::npos
                                                                                        : slash2 - slash - 1);
                }
                int64_t posIndex = 0;
                if (!parseObjIndex(posText, positions.size(), posIndex)) return false;
                int64_t texIndex = -1;
                if (!texText.empty() && !parseObjIndex(texText, texcoords.size(), texIndex)) return false;

                const uint64_t key = static_cast<uint64_t>(posIndex) << 32 | static_cast<uint32_t>(texIndex + 1);
                uint32_t* slot = keys.FindOrInsert(key);
                if (*slot == VertexKeyMap::kNone) {
                    if (mesh.vert.size() >= kMaxElements) return false;
                    const float3& p = positions[static_cast<size_t>(posIndex)];
                    *slot = static_cast<uint32_t>(mesh.vert.size());
                    mesh.vert.emplace_back(p, 1.0f);
                    mesh.UV.push_back(texIndex >= 0 ? texcoords[static_cast<size_t>(texIndex)] : PlanarUV(p.x, p.z));
                    mesh.VColors.emplace_back(1.0f, 1.0f, 1.0f);
                    vertexZone.push_back(-1);
                }
                face.push_back(*slot);
            }
            if (face.size() < 3) return false;
            if (currentZone >= 0 && !currentZoneBuilder) currentZoneBuilder = &zones[currentZone];
            for (size_t i = 2; i < face.size(); ++i) {
                const uint32_t tri[3] = {face[0], face[i - 1], face[i]};
                for (uint32_t v : tri) {
                    mesh.indices.push_back(v);
                    if (currentZoneBuilder && vertexZone[v] != currentZone) {
                        vertexZone[v] = currentZone;
                        currentZoneBuilder->Add(mesh.vert[v].xyz());
                    }
                }
            }
        }
    }
    if (mesh.vert.empty() || mesh.indices.empty()) return false;

    for (auto& [id, zone] : zones) mesh.MatZones.emplace(id, std::move(zone.positions));
    out = std::move(mesh);
    return true;
}

}  // namespace meshImport
