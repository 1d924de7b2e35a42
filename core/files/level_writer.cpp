// The level writer and the JSON encodings of shapes and materials.
#include <cmath>
#include <exception>
#include <filesystem>

#include "core/files/file_replace.h"
#include "core/files/saveLoad.h"

using json = nlohmann::json;

namespace {

// Checks a level and writes it to its file, and encodes shapes and materials as JSON values.
// saveLevel validates the name, prepares the project's directories and calls FileSaver, which
// refuses incomplete or non-finite data before it touches the level's file. The text itself comes
// from levelText, which calls back into the encoders here for materials and zone assignments.
// Refusals and write errors are reported through fail; exceptions that leave FileSaver are turned
// into a status by saveLevel.
constexpr const char* kNameRule = "Project name and level name must not be empty";

json Number(float value) { return json(static_cast<double>(value)); }

// Reserves on the library's underlying vector, since the json type has no reserve of its own.
json EmptyArray(size_t capacity) {
    json array = json::array();
    array.get_ref<json::array_t&>().reserve(capacity);
    return array;
}

template <typename Vec, size_t N>
json VectorArray(const std::vector<Vec>& values) {
    json array = EmptyArray(values.size());
    auto& items = array.get_ref<json::array_t&>();
    for (const Vec& v : values) {
        json element = EmptyArray(N);
        auto& parts = element.get_ref<json::array_t&>();
        for (size_t i = 0; i < N; ++i) parts.emplace_back(static_cast<double>(v[i]));
        // parts refers into element, so the element may be moved only once its components are
        // complete.
        items.push_back(std::move(element));
    }
    return array;
}

bool Finite(float v) { return std::isfinite(v); }
template <typename Vec, size_t N>
bool Finite(const Vec& v) {
    for (size_t i = 0; i < N; ++i)
        if (!std::isfinite(v[i])) return false;
    return true;
}
// N cannot be deduced from a call, so these overloads fix it per type and let AllFinite call
// Finite(v) on any of them.
bool Finite(const float2& v) { return Finite<float2, 2>(v); }
bool Finite(const float3& v) { return Finite<float3, 3>(v); }
bool Finite(const float4& v) { return Finite<float4, 4>(v); }
bool Finite(const float4x4& m) {
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m.data()[i])) return false;
    return true;
}
// Must stay below the overloads: float has no namespace to search at instantiation, so for it only
// the Finite declarations above this point are found.
template <typename T>
bool AllFinite(const std::vector<T>& values) {
    for (const T& v : values)
        if (!Finite(v)) return false;
    return true;
}

// JSON has no notation for NaN or infinity, so such values must be caught before any text is made.
// Empty lists pass. A float field added to shapeProp needs a test here too, or it reaches the
// writer unchecked.
bool ShapeFinite(const shapeProp& s) {
    if (!Finite(s.rotation) || !Finite(s.position) || !Finite(s.scale) || !Finite(s.lightDirection) ||
        !Finite(s.lightIntensity) || !Finite(s.lightRange) || !Finite(s.color) || !Finite(s.mass))
        return false;
    if (!AllFinite(s.vert) || !AllFinite(s.UV) || !AllFinite(s.VColors)) return false;
    for (const auto& [zone, positions] : s.MatZones)
        if (!AllFinite(positions)) return false;
    for (const shapeNode& n : s.nodes)
        if (!Finite(n.position) || !Finite(n.rotation) || !Finite(n.scale) || !Finite(n.matrix)) return false;
    for (const bone& b : s.bones) {
        if (!Finite(b.position) || !Finite(b.rotation) || !Finite(b.scale) || !Finite(b.inverseBindMatrix))
            return false;
        for (const boneWeight& w : b.weights)
            if (!Finite(w.weight)) return false;
    }
    for (const shapeAnimation& a : s.animations) {
        if (!Finite(a.start) || !Finite(a.end)) return false;
        for (const shapeAnimationSampler& sampler : a.samplers)
            if (!AllFinite(sampler.inputTimes) || !AllFinite(sampler.outputValues)) return false;
    }
    return true;
}

}  // namespace

json saveLoad::float4ArrayToJson(const std::vector<float4>& values) { return VectorArray<float4, 4>(values); }
json saveLoad::float3ArrayToJson(const std::vector<float3>& values) { return VectorArray<float3, 3>(values); }
json saveLoad::float2ArrayToJson(const std::vector<float2>& values) { return VectorArray<float2, 2>(values); }

json saveLoad::float3ToJson(const float3& value) { return json::array({Number(value.x), Number(value.y), Number(value.z)}); }

// Zone numbers become text keys, such as -1 to "-1", which ZoneKey turns back into the same number
// on reading.
json saveLoad::matZonesToJson(const std::unordered_map<int32_t, std::vector<float3>>& zones) {
    json object = json::object();
    for (const auto& [zone, positions] : zones) object[std::to_string(zone)] = float3ArrayToJson(positions);
    return object;
}

json saveLoad::matAssignmentsToJson(const std::unordered_map<int32_t, int32_t>& assignments) {
    // Set explicitly because a default json value is null: an empty map must come out as {}.
    json object = json::object();
    for (const auto& [zone, material] : assignments) object[std::to_string(zone)] = material;
    return object;
}

// The member names are the ones MaterialsOf reads, so a rename must be made on both sides. The
// library's default object sorts its keys, so the order of these lines does not affect the text.
json saveLoad::materialToJson(const materialProp& m) {
    json object = json::object();
    object["TexPath"] = m.TexPath;
    object["color"] = float3ToJson(m.color);
    object["emission"] = Number(m.emission);
    object["metallic"] = Number(m.metallic);
    object["name"] = m.name;
    object["roughness"] = Number(m.roughness);
    object["transparency"] = Number(m.transparency);
    return object;
}

json saveLoad::materialsToJson(const std::vector<materialProp>& materials) {
    json array = EmptyArray(materials.size());
    for (const materialProp& m : materials) array.push_back(materialToJson(m));
    return array;
}

// An empty string means the shape may be saved; otherwise the text is the message for the user.
// The overloads below follow the same convention.
std::string saveLoad::nonFiniteRefusal(const shapeProp& shape) {
    return ShapeFinite(shape) ? std::string() : "Cannot save shape with non-finite values: " + shape.name;
}

std::string saveLoad::nonFiniteRefusal(const materialProp& m) {
    const bool finite = Finite(m.color) && Finite(m.roughness) && Finite(m.metallic) && Finite(m.emission) &&
                        Finite(m.transparency);
    return finite ? std::string() : "Cannot save material with non-finite values: " + m.name;
}

// Stops at the first material that is refused, so only one name is reported at a time.
std::string saveLoad::nonFiniteRefusal(const std::vector<materialProp>& materials) {
    for (const materialProp& m : materials)
        if (std::string refusal = nonFiniteRefusal(m); !refusal.empty()) return refusal;
    return {};
}

std::string saveLoad::serialize(const json& document) {
    // Indents by four spaces and leaves UTF-8 characters unescaped. With the strict handler, a
    // string that is not valid UTF-8 throws instead of being altered.
    return document.dump(4, ' ', false, json::error_handler_t::strict);
}

bool saveLoad::validLevelName(const std::string& project, const std::string& level) {
    // "." and ".." are named here because each is its own filename and would pass the comparison
    // below.
    if (project.empty() || level.empty() || level == "." || level == "..") return false;
    // Refuses names with a directory part: "a/b" has the filename "b", which differs from the
    // whole name.
    return std::filesystem::path(level).filename().string() == level;
}

std::filesystem::path saveLoad::levelPath(const std::string& project, const std::string& level) {
    // The extension is appended rather than replaced, so a level called "v1.2" becomes "v1.2.json"
    // and keeps its dot.
    return std::filesystem::path(project) / "Levels" / (level + ".json");
}

void saveLoad::saveLevel(std::vector<shapeProp> shapes, std::string project, std::string level, std::string abi,
                         int32_t shadowMap, std::vector<int32_t> objects, std::string uiPath, std::string fontPath,
                         std::vector<materialProp> materials, std::vector<std::string> sounds) {
    clearStatus();
    if (!validLevelName(project, level)) {
        fail(kNameRule);
        return;
    }
    try {
        // Must run before the next call, which moves project away.
        DirectoriesChecker(project);
        FileSaver(std::move(shapes), std::move(project), std::move(level), std::move(abi), shadowMap,
                  std::move(objects), std::move(uiPath), std::move(fontPath), std::move(materials),
                  std::move(sounds));
    } catch (const std::filesystem::filesystem_error& e) {
        fail(e.what());
    } catch (const std::exception& e) {
        fail(std::string("Failed to serialize level file: ") + e.what());
    } catch (...) {
        fail("Failed to serialize level file: unknown exception");
    }
}

// Returns the first reason not to save, shapes before materials, or an empty string. A shape needs
// vertices, indices and exactly one color per vertex.
std::string saveLoad::levelRefusal(const std::vector<shapeProp>& shapes, const std::vector<materialProp>& materials) {
    for (const shapeProp& s : shapes) {
        if (s.vert.empty() || s.indices.empty() || s.VColors.size() != s.vert.size())
            return "Cannot save shape with incomplete mesh geometry: " + s.name;
        if (std::string refusal = nonFiniteRefusal(s); !refusal.empty()) return refusal;
    }
    return nonFiniteRefusal(materials);
}

void saveLoad::FileSaver(std::vector<shapeProp> shapes, std::string project, std::string level, std::string abi,
                         int32_t shadowMap, std::vector<int32_t> objects, std::string uiPath, std::string fontPath,
                         std::vector<materialProp> materials, std::vector<std::string> sounds) {
    // Refusing here, before ReplaceFileContent is called, leaves an existing level file as it is.
    if (std::string refusal = levelRefusal(shapes, materials); !refusal.empty()) {
        fail(std::move(refusal));
        return;
    }
    // The values must follow the order of LevelContents' members. abi, uiPath and fontPath are all
    // strings, so swapping them would still compile. level is not moved because the path and the
    // messages below need it.
    const LevelContents contents{std::move(shapes), std::move(abi),      shadowMap,         std::move(objects),
                                 std::move(uiPath), std::move(materials), std::move(sounds), std::move(fontPath)};
    // The text goes to the new file as it is made; an encoding error there removes that file.
    const auto write = [&](const FilePieces& pieces) { levelText(contents, pieces); };
    switch (ReplaceFileContent(levelPath(project, level), write)) {
        case ReplaceResult::Ok: break;
        // A failed rename is reported with the same message as a failed open, so that text alone
        // does not tell which step went wrong.
        case ReplaceResult::OpenFailed:
        case ReplaceResult::RenameFailed: fail("Failed to open level file for writing: " + level); break;
        case ReplaceResult::WriteFailed: fail("Failed to write level file: " + level); break;
    }
}
