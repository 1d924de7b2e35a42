// Mutated level texts for the reader's differential test. One 64-bit seed gives one text, so a
// failure is reproduced from the seed the test prints. Mutations are structural (a value
// replaced, a member removed or added with a name the reader knows, members in another order,
// a member repeated) and textual (bytes changed, removed or inserted, the text cut short or
// followed by more text).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace mutation {

using json = nlohmann::json;

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {  // splitmix64
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    size_t Below(size_t n) { return n ? static_cast<size_t>(Next() % n) : 0; }
    bool Chance(unsigned percent) { return Below(100) < percent; }
    template <typename T, size_t N>
    const T& Pick(const std::array<T, N>& items) {
        return items[Below(N)];
    }

private:
    uint64_t state_;
};

// Names the readers look for, and zone keys of every form.
inline constexpr std::array<std::string_view, 79> kKeys = {
    "shapes", "materials", "ABI", "shadowMapSize", "Objects", "UIPath", "sounds", "fontPath", "version", "VShapes",
    "Materials", "Sounds", "type", "meshId", "name", "Name", "vert", "indices", "VColors", "UV", "position",
    "rotation", "scale", "color", "lightDirection", "lightIntensity", "lightRange", "mass", "physics", "wrapType",
    "MatZones", "MatAssignments", "gltfAnimationData", "activeSceneIndex", "nodes", "scenes", "skins", "bones",
    "animations", "children", "parentIndex", "meshIndex", "skinIndex", "hasMatrix", "matrix", "rootNodes",
    "boneIndices", "skeletonNodeIndex", "nodeIndex", "inverseBindMatrix", "weights", "samplers", "channels",
    "start", "end", "inputTimes", "interpolation", "outputComponents", "outputValues", "path", "pointerPath",
    "samplerIndex", "targetNodeIndex", "valuesPerKey", "TexPath", "roughness", "metallic", "emission",
    "transparency", "-1", "0", "1", "01", " 2x", "x", "99999999999", "10", "-0", "unknown"};

// Values as text, numbers in the forms the lexers tell apart.
inline constexpr std::array<std::string_view, 52> kValues = {
    "null", "true", "false", "0", "-0", "1", "-1", "2", "3", "7", "2.5", "-0.0", "0.0", "3.0", "1E2", "0.1",
    "1e39", "-1e39", "1e-50", "4.9e-324", "3.4028234663852886e38", "4294967295", "4294967297",
    "9223372036854775808", "18446744073709551615", "18446744073709551616", "-9223372036854775808",
    "-9223372036854775809", "1e400", "\"\"", "\"x\"", "\"Cube\"", "\"Skybox\"", "\"Teapot\"", "\"\\u00e9\"",
    "\"\\ud83d\\ude00\"", "\"a\\u0000b\"", "\"\\ud800\"", "[]", "{}", "[1, 2]", "[1, 2, 3]", "[1, 2, 3, 4]",
    "[[1, 2, 3]]", "[[1, 2, 3, 4]]", "[[0, \"a\", 0]]", "[{}]", "{\"a\": 1}", "[5, 0.25]", "[[5, 0.25], [6]]",
    "{\"1\": [[0, 0, 0]]}", "[true, -1, 2.9]"};

// Bytes and short texts put into a text.
inline constexpr std::array<std::string_view, 30> kInserts = {
    "{", "}", "[", "]", ",", ":", "\"", "\\", "-", "0", ".", "e", " ", "\t", "\n", "\xff", std::string_view("\0", 1),
    "\xef\xbb\xbf", "\x01", "nul", "tru", "-0", "1e400", "\"\\ud800\"", "\"\\udc00\"", ",,", "[[", "]]", "}}",
    "/* */"};

inline std::string Value(Random& rng, int depth = 0) {
    if (depth < 2 && rng.Chance(25)) {  // an array of values, as lists are
        std::string out = "[";
        const size_t n = rng.Below(5);
        for (size_t i = 0; i < n; ++i) {
            if (i) out += ", ";
            out += rng.Chance(70) ? std::string(rng.Pick(kValues)) : Value(rng, depth + 1);
        }
        return out + "]";
    }
    return std::string(rng.Pick(kValues));
}

// A replacement marker: a string node holding it is written as the raw text that follows.
inline constexpr std::string_view kRaw = "\x01raw:";

inline void Collect(json& node, std::vector<json*>& nodes) {
    nodes.push_back(&node);
    if (node.is_structured())
        for (json& child : node) Collect(child, nodes);
}

inline void Edit(json& root, Random& rng) {
    std::vector<json*> nodes;
    Collect(root, nodes);
    json& node = *nodes[rng.Below(nodes.size())];
    switch (rng.Below(4)) {
        case 0: node = std::string(kRaw) + Value(rng); break;
        case 1:
            if (node.is_object() && !node.empty()) {
                auto it = node.begin();
                std::advance(it, static_cast<long>(rng.Below(node.size())));
                node.erase(it);
            } else if (node.is_array() && !node.empty()) {
                node.erase(node.begin() + static_cast<long>(rng.Below(node.size())));
            }
            break;
        case 2:
            if (node.is_object())
                node[std::string(rng.Pick(kKeys))] = std::string(kRaw) + Value(rng);
            else if (node.is_array())
                node.insert(node.begin() + static_cast<long>(rng.Below(node.size() + 1)),
                            std::string(kRaw) + Value(rng));
            break;
        default:
            if (node.is_array() && !node.empty()) node.push_back(node[rng.Below(node.size())]);
            break;
    }
}

// Writes the document, members in their order or shuffled, now and then a member twice (the
// other copy holding another value, before or after it).
inline void Emit(const json& node, Random& rng, bool shuffle, std::string& out) {
    if (node.is_string()) {
        const std::string& s = node.get_ref<const std::string&>();
        if (s.rfind(kRaw, 0) == 0) {
            out += s.substr(kRaw.size());
            return;
        }
    }
    if (node.is_object()) {
        std::vector<std::pair<std::string, const json*>> members;
        for (auto it = node.begin(); it != node.end(); ++it) members.emplace_back(it.key(), &*it);
        if (shuffle)
            for (size_t i = members.size(); i > 1; --i) std::swap(members[i - 1], members[rng.Below(i)]);
        out += "{";
        bool first = true;
        for (const auto& [name, value] : members) {
            const bool twice = rng.Chance(8);
            const bool before = rng.Chance(50);
            for (int copy = 0; copy < (twice ? 2 : 1); ++copy) {
                if (!first) out += ",";
                first = false;
                out += json(name).dump() + ":";
                if (twice && (copy == 0) == before)
                    out += Value(rng);
                else
                    Emit(*value, rng, shuffle, out);
            }
        }
        out += "}";
        return;
    }
    if (node.is_array()) {
        out += "[";
        for (size_t i = 0; i < node.size(); ++i) {
            if (i) out += ",";
            Emit(node[i], rng, shuffle, out);
        }
        out += "]";
        return;
    }
    out += node.dump();
}

inline void EditBytes(std::string& text, Random& rng) {
    const size_t at = rng.Below(text.size() + 1);
    switch (rng.Below(5)) {
        case 0:
            if (at < text.size()) text[at] = rng.Pick(kInserts)[0];
            break;
        case 1: text.erase(at, 1 + rng.Below(8)); break;
        case 2: text.insert(at, rng.Pick(kInserts)); break;
        case 3: text.resize(at); break;
        default: text += rng.Chance(50) ? std::string(rng.Pick(kInserts)) : " " + Value(rng); break;
    }
}

// One mutated text of a seed document (valid JSON).
inline std::string Mutate(const std::string& seedText, uint64_t seed) {
    Random rng(seed);
    std::string text;
    if (rng.Chance(75)) {
        json document = json::parse(seedText);
        const size_t edits = 1 + rng.Below(2);
        for (size_t i = 0; i < edits; ++i) Edit(document, rng);
        Emit(document, rng, rng.Chance(50), text);
        if (rng.Chance(10)) EditBytes(text, rng);
    } else {
        text = seedText;
        const size_t edits = 1 + rng.Below(2);
        for (size_t i = 0; i < edits; ++i) EditBytes(text, rng);
    }
    return text;
}

}  // namespace mutation
