// The level and object-init file texts streamed from the scene, without building a document
// first: the large per-shape arrays go straight to text. Keys are written in the ascending
// byte order that the library's default object gives them. The one encoder of the shape object.
#include <algorithm>
#include <string>
#include <utility>

#include "core/files/json_text.h"
#include "core/files/saveLoad.h"

using json = nlohmann::json;

namespace {

void Vector3(jsonText::Writer& w, const float3& v) { w.floats(&v.x, 3); }

// Zone keys sort as text ("-1", "10", "2").
void Zones(jsonText::Writer& w, const std::unordered_map<int32_t, std::vector<float3>>& zones) {
    std::vector<std::pair<std::string, const std::vector<float3>*>> sorted;
    sorted.reserve(zones.size());
    for (const auto& [zone, positions] : zones) sorted.emplace_back(std::to_string(zone), &positions);
    std::sort(sorted.begin(), sorted.end());
    w.beginObject();
    for (const auto& [key, positions] : sorted) {
        w.key(key);
        w.vectors<3>(*positions);
    }
    w.end();
}

void Shape(jsonText::Writer& w, const shapeProp& s) {
    w.beginObject();
    w.key("MatAssignments");
    w.value(saveLoad::matAssignmentsToJson(s.MatAssignments));
    w.key("MatZones");
    Zones(w, s.MatZones);
    w.key("UV");
    w.vectors<2>(s.UV);
    w.key("VColors");
    w.vectors<3>(s.VColors);
    w.key("color");
    Vector3(w, s.color);
    w.key("gltfAnimationData");
    w.value(saveLoad::animationDataToJson(s));
    w.key("indices");
    w.uints(s.indices);
    w.key("lightDirection");
    Vector3(w, s.lightDirection);
    w.key("lightIntensity");
    w.number(s.lightIntensity);
    w.key("lightRange");
    w.number(s.lightRange);
    w.key("mass");
    w.number(s.mass);
    w.key("meshId");
    w.number(s.meshId);
    w.key("name");
    w.text(s.name);
    w.key("physics");
    w.boolean(s.physics);
    w.key("position");
    Vector3(w, s.position);
    w.key("rotation");
    Vector3(w, s.rotation);
    w.key("scale");
    Vector3(w, s.scale);
    w.key("type");
    w.number(s.type);
    w.key("vert");
    w.vectors<4>(s.vert);
    w.key("wrapType");
    w.number(s.wrapType);
    w.end();
}

// About the text's length, so that the text is not copied while it grows: a float of a vector
// array takes its indentation, up to 24 characters and ",\n"; each vector adds two bracket lines.
size_t SizeEstimate(const std::vector<shapeProp>& shapes) {
    size_t size = 4096;
    for (const shapeProp& s : shapes) {
        size_t vectors = s.vert.size() + s.UV.size() + s.VColors.size();
        size_t floats = s.vert.size() * 4 + s.UV.size() * 2 + s.VColors.size() * 3;
        for (const auto& [zone, positions] : s.MatZones) {
            vectors += positions.size();
            floats += positions.size() * 3;
        }
        size += 2048 + floats * 42 + vectors * 36 + s.indices.size() * 24;
    }
    return size;
}

// The members both files end with, in key order, and the end of the document's object.
void ShapesSoundsAndVersion(jsonText::Writer& w, const std::vector<shapeProp>& shapes,
                            const std::vector<std::string>& sounds) {
    w.key("shapes");
    w.beginArray();
    for (const shapeProp& s : shapes) Shape(w, s);
    w.end();
    w.key("sounds");
    w.beginArray();
    for (const std::string& sound : sounds) w.text(sound);
    w.end();
    w.key("version");
    w.number(int32_t{0});
    w.end();
}

}  // namespace

void saveLoad::levelText(const LevelContents& level, const std::function<void(std::string_view)>& out) {
    jsonText::Writer w(out);
    w.beginObject();
    w.key("ABI");
    w.text(level.abi);
    w.key("Objects");
    w.beginArray();
    for (int32_t count : level.objects) w.number(count);
    w.end();
    w.key("UIPath");
    w.text(level.uiPath);
    w.key("fontPath");
    w.text(level.fontPath);
    w.key("materials");
    w.value(materialsToJson(level.materials));
    w.key("shadowMapSize");
    w.number(level.shadowMap);
    ShapesSoundsAndVersion(w, level.shapes, level.sounds);
}

std::string saveLoad::levelText(const LevelContents& level) {
    std::string text;
    text.reserve(SizeEstimate(level.shapes));
    levelText(level, [&](std::string_view piece) { text.append(piece); });
    return text;
}

void saveLoad::objectInitText(const std::vector<shapeProp>& shapes, const std::vector<materialProp>& materials,
                              const std::vector<std::string>& sounds,
                              const std::function<void(std::string_view)>& out) {
    jsonText::Writer w(out);
    w.beginObject();
    w.key("materials");
    w.value(materialsToJson(materials));
    ShapesSoundsAndVersion(w, shapes, sounds);
}

std::string saveLoad::objectInitText(const std::vector<shapeProp>& shapes, const std::vector<materialProp>& materials,
                                     const std::vector<std::string>& sounds) {
    std::string text;
    text.reserve(SizeEstimate(shapes));
    objectInitText(shapes, materials, sounds, [&](std::string_view piece) { text.append(piece); });
    return text;
}
