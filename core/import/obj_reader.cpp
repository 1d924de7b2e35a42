// The OBJ line reader: positions, texture coordinates, material zones and fan-triangulated faces.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/import/obj_reader.h"
#include "core/import/obj_float.h"
#include "core/import/vertex_key_map.h"

namespace meshImport {
namespace {

constexpr uint64_t kMaxElements = std::numeric_limits<uint32_t>::max();  // 2^32 - 1

// White space inside a line; a newline ends the line.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// Walks the text line by line, reading tokens and numbers the way stream extraction does:
// separated by white space, never past the end of the current line.
class TextCursor {
public:
    explicit TextCursor(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

    bool AtEnd() const { return p_ == end_; }

    // Moves to the start of the next line.
    void NextLine() {
        const void* newline = std::memchr(p_, '\n', static_cast<size_t>(end_ - p_));
        p_ = newline ? static_cast<const char*>(newline) + 1 : end_;
    }

    // The next token of the line; empty at the end of the line.
    std::string_view Token() {
        SkipBlanks();
        const char* start = p_;
        while (p_ != end_ && !IsBlank(*p_) && *p_ != '\n') ++p_;
        return {start, static_cast<size_t>(p_ - start)};
    }

    // A float as stream extraction reads it; non-finite values and unreadable text fail.
    bool Float(float& out) {
        SkipBlanks();
        const char* start = p_;
        if (start != end_ && *start == '+' && start + 1 != end_ && *(start + 1) != '-' && *(start + 1) != '+')
            ++start;
        auto [next, ec] = ParseFloat(start, end_, out);
        if (ec != std::errc() || !std::isfinite(out)) return false;
        p_ = next;
        return true;
    }

    // Reads one face corner made only of plain indices ("p", "p/t", "p/t/..." or "p//..."),
    // the common form, as the token rules would. Anything else (signs, long numbers, odd
    // characters) returns false and moves nothing, leaving the corner to the token path.
    // pos and tex are the values as written (1-based); hasTex tells whether a texture index
    // was written.
    bool PlainCorner(uint64_t& pos, uint64_t& tex, bool& hasTex) {
        SkipBlanks();
        const char* p = p_;
        if (!Digits(p, pos)) return false;
        hasTex = false;
        if (p != end_ && *p == '/') {
            ++p;
            hasTex = p != end_ && *p != '/' && !EndsToken(*p);
            if (hasTex && !Digits(p, tex)) return false;
            if (p != end_ && *p == '/')
                while (p != end_ && !EndsToken(*p)) ++p;  // the normal part is not read
        }
        p_ = p;
        return true;
    }

private:
    static bool EndsToken(char c) { return IsBlank(c) || c == '\n'; }

    // One to 18 decimal digits (no overflow possible), ending the number at a slash or the
    // token's end.
    bool Digits(const char*& p, uint64_t& value) const {
        const char* start = p;
        uint64_t v = 0;
        for (; p != end_ && unsigned(*p - '0') <= 9 && p - start < 18; ++p) v = v * 10 + unsigned(*p - '0');
        if (p == start || (p != end_ && *p != '/' && !EndsToken(*p))) return false;
        value = v;
        return true;
    }

    void SkipBlanks() {
        while (p_ != end_ && IsBlank(*p_)) ++p_;
    }
    const char* p_;
    const char* end_;
};

// Bits of a coordinate; 0 and -0 compare equal, so both give the bits of 0. Without NaNs, two
// positions are equal exactly when their coordinate bits are.
uint32_t CoordinateBits(float v) {
    if (v == 0) v = 0;
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

uint32_t PositionHash(const float3& p) {
    uint64_t h = (uint64_t(CoordinateBits(p.x)) << 32 | CoordinateBits(p.y)) * 0x9e3779b97f4a7c15ull;
    h ^= CoordinateBits(p.z) * 0xff51afd7ed558ccdull;
    h ^= h >> 29;
    return static_cast<uint32_t>(h ^ h >> 32);
}

// The positions that candidates (indices into positions) name, each value once, in first-use
// order and as first used. An open-addressing set of indices into the result; each slot keeps
// its value's hash so most probes never read the result.
std::vector<float3> DistinctPositions(const std::vector<float3>& positions, const std::vector<uint32_t>& candidates) {
    struct Slot {
        uint32_t hash;
        uint32_t index;  // into distinct, plus one; 0 marks an empty slot
    };
    size_t capacity = 16;
    while (capacity < candidates.size() * 2) capacity *= 2;
    std::vector<Slot> slots(capacity, Slot{0, 0});
    const size_t mask = capacity - 1;
    std::vector<float3> distinct;
    for (const uint32_t candidate : candidates) {
        const float3& p = positions[candidate];
        const uint32_t hash = PositionHash(p);
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& s = slots[i];
            if (s.index == 0) {
                distinct.push_back(p);
                s = {hash, static_cast<uint32_t>(distinct.size())};
                break;
            }
            const float3& q = distinct[s.index - 1];
            if (s.hash == hash && q.x == p.x && q.y == p.y && q.z == p.z) break;
        }
    }
    return distinct;
}

// An OBJ index value (1-based, negative counting from the end, never 0) as an index into a list
// of count elements; out is written unless the value is 0.
bool ObjIndexFromValue(int64_t value, uint64_t count, int64_t& out) {
    if (value == 0) return false;
    const int64_t index = value > 0 ? value - 1 : static_cast<int64_t>(count) + value;
    out = index;
    return index >= 0 && static_cast<uint64_t>(index) < count;
}

// A face corner token: position, texture and normal parts, split at the first two slashes.
// texIndex stays -1 without a texture part.
bool ReadCorner(std::string_view token, uint64_t posCount, uint64_t texCount, int64_t& posIndex, int64_t& texIndex) {
    const size_t slash = token.find('/');
    const std::string_view texPart = slash == std::string_view::npos ? std::string_view() : token.substr(slash + 1);
    const std::string_view texText = texPart.substr(0, texPart.find('/'));
    return parseObjIndex(token.substr(0, slash), posCount, posIndex) &&
           (texText.empty() || parseObjIndex(texText, texCount, texIndex));
}

}  // namespace

bool parseObjIndex(std::string_view text, uint64_t count, int64_t& out) {
    if (text.empty() || count == 0) return false;
    const char* p = text.data();
    const char* last = p + text.size();
    // The base-10 string-to-integer conversion: one optional '+' or '-', then only digits.
    const bool negative = *p == '-';
    if (negative || (*p == '+' && p + 1 != last && *(p + 1) != '-' && *(p + 1) != '+')) ++p;
    if (p == last) return false;
    constexpr uint64_t kLimit = uint64_t(1) << 63;  // magnitude of the most negative 64-bit value
    uint64_t magnitude = 0;
    for (; p != last; ++p) {
        const unsigned digit = static_cast<unsigned char>(*p) - unsigned('0');
        if (digit > 9 || magnitude > (kLimit - digit) / 10) return false;
        magnitude = magnitude * 10 + digit;
    }
    if (magnitude == 0 || (!negative && magnitude == kLimit)) return false;
    const int64_t value = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return ObjIndexFromValue(value, count, out);
}

bool ReadObj(std::string_view text, MeshData& out) {
    std::vector<float3> positions;
    std::vector<float2> texcoords;
    MeshData mesh;
    VertexKeyMap keys;
    std::unordered_map<std::string, int32_t> zoneIds;
    // Per zone, the positions its faces use, by index; an index repeats only when the zone
    // was left and taken up again.
    std::unordered_map<int32_t, std::vector<uint32_t>> zones;
    std::vector<uint32_t>* currentZoneList = nullptr;
    int32_t currentZone = -1;
    std::vector<uint32_t> face;
    // The zone each position was last added to: repeated uses skip the zone's set.
    std::vector<int32_t> positionZone;

    TextCursor line(text);
    for (; !line.AtEnd(); line.NextLine()) {
        const std::string_view keyword = line.Token();
        if (keyword == "v") {
            float3 p;
            if (!line.Float(p.x) || !line.Float(p.y) || !line.Float(p.z)) return false;
            if (positions.size() >= kMaxElements) return false;
            positions.push_back(p);
            keys.AddPosition();
            positionZone.push_back(-1);
        } else if (keyword == "vt") {
            float2 t;
            if (!line.Float(t.x) || !line.Float(t.y)) return false;
            if (texcoords.size() >= kMaxElements) return false;
            texcoords.push_back(t);
        } else if (keyword == "usemtl") {
            const std::string_view name = line.Token();
            if (name.empty()) continue;  // the current zone stays
            auto [it, inserted] = zoneIds.try_emplace(std::string(name), static_cast<int32_t>(zoneIds.size()));
            currentZone = it->second;
            currentZoneList = nullptr;  // the zone itself appears with its first face
        } else if (keyword == "f") {
            face.clear();
            if (currentZone >= 0 && !currentZoneList) currentZoneList = &zones[currentZone];
            for (;;) {
                int64_t posIndex = 0;
                int64_t texIndex = -1;
                uint64_t pos = 0, tex = 0;
                bool hasTex = false;
                if (line.PlainCorner(pos, tex, hasTex)) {
                    if (!ObjIndexFromValue(static_cast<int64_t>(pos), positions.size(), posIndex) ||
                        (hasTex && !ObjIndexFromValue(static_cast<int64_t>(tex), texcoords.size(), texIndex)))
                        return false;
                } else {
                    const std::string_view token = line.Token();
                    if (token.empty() || token[0] == '#') break;
                    if (!ReadCorner(token, positions.size(), texcoords.size(), posIndex, texIndex)) return false;
                }

                const auto position = static_cast<uint32_t>(posIndex);
                const float3& p = positions[position];
                uint32_t* slot = keys.FindOrInsert(position, static_cast<uint32_t>(texIndex + 1));
                if (*slot == VertexKeyMap::kNone) {
                    if (mesh.vert.size() >= kMaxElements) return false;
                    *slot = static_cast<uint32_t>(mesh.vert.size());
                    mesh.vert.emplace_back(p, 1.0f);
                    mesh.UV.push_back(texIndex >= 0 ? texcoords[static_cast<size_t>(texIndex)] : PlanarUV(p.x, p.z));
                    mesh.VColors.emplace_back(1.0f, 1.0f, 1.0f);
                }
                face.push_back(*slot);
                // A fan's triangles meet the corners in corner order, so the zone takes them here.
                if (currentZoneList && positionZone[position] != currentZone) {
                    positionZone[position] = currentZone;
                    currentZoneList->push_back(position);
                }
            }
            if (face.size() < 3) return false;
            for (size_t i = 2; i < face.size(); ++i) {
                mesh.indices.push_back(face[0]);
                mesh.indices.push_back(face[i - 1]);
                mesh.indices.push_back(face[i]);
            }
        }
    }
    if (mesh.vert.empty() || mesh.indices.empty()) return false;

    for (const auto& [id, zone] : zones) mesh.MatZones.emplace(id, DistinctPositions(positions, zone));
    out = std::move(mesh);
    return true;
}

}  // namespace meshImport
