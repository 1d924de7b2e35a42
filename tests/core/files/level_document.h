// The level and object-init documents built as JSON values with the library, key by key: the
// oracle that the streamed texts of the writers are compared with.
#pragma once

#include <nlohmann/json.hpp>

#include "core/files/saveLoad.h"

namespace oracle {

using json = nlohmann::json;

// Uses saveLoad's own converters for vectors, zones and animation data, so a comparison with it
// bears on key names, layout and number text. The order of the assignments does not show:
// nlohmann::json keeps the keys of an object sorted. paths::ShapeFields also starts from this
// object and overwrites meshId.
inline json ShapeDocument(const shapeProp& s) {
    json object = json::object();
    object["MatAssignments"] = saveLoad::matAssignmentsToJson(s.MatAssignments);
    object["MatZones"] = saveLoad::matZonesToJson(s.MatZones);
    object["UV"] = saveLoad::float2ArrayToJson(s.UV);
    object["VColors"] = saveLoad::float3ArrayToJson(s.VColors);
    object["color"] = saveLoad::float3ToJson(s.color);
    object["gltfAnimationData"] = saveLoad::animationDataToJson(s);
    object["indices"] = s.indices;
    object["lightDirection"] = saveLoad::float3ToJson(s.lightDirection);
    // Widening to double is exact but shows in the text: 0.1f is written as 0.10000000149011612.
    object["lightIntensity"] = static_cast<double>(s.lightIntensity);
    object["lightRange"] = static_cast<double>(s.lightRange);
    object["mass"] = static_cast<double>(s.mass);
    object["meshId"] = s.meshId;
    object["name"] = s.name;
    object["physics"] = s.physics;
    object["position"] = saveLoad::float3ToJson(s.position);
    object["rotation"] = saveLoad::float3ToJson(s.rotation);
    object["scale"] = saveLoad::float3ToJson(s.scale);
    object["type"] = s.type;
    object["vert"] = saveLoad::float4ArrayToJson(s.vert);
    object["wrapType"] = s.wrapType;
    return object;
}

inline json Shapes(const std::vector<shapeProp>& shapes) {
    // Starting from an array makes an empty list come out as [], where a default json value would
    // be null.
    json array = json::array();
    for (const shapeProp& s : shapes) array.push_back(ShapeDocument(s));
    return array;
}

// Sorted by bytes, capitals come first: ABI, Objects, UIPath, fontPath, materials, shadowMapSize,
// shapes, sounds, version.
inline json LevelDocument(const saveLoad::LevelContents& level) {
    json document = json::object();
    document["version"] = 0;
    document["shapes"] = Shapes(level.shapes);
    document["ABI"] = level.abi;
    document["shadowMapSize"] = level.shadowMap;
    document["Objects"] = level.objects;
    document["UIPath"] = level.uiPath;
    document["fontPath"] = level.fontPath;
    document["materials"] = saveLoad::materialsToJson(level.materials);
    document["sounds"] = level.sounds;
    return document;
}

// Keeps of a level the version, shapes, materials and sounds; ABI, Objects, the two paths and the
// shadow map size have no key here.
inline json ObjectInitDocument(const std::vector<shapeProp>& shapes, const std::vector<materialProp>& materials,
                               const std::vector<std::string>& sounds) {
    json document = json::object();
    document["version"] = 0;
    document["shapes"] = Shapes(shapes);
    document["materials"] = saveLoad::materialsToJson(materials);
    document["sounds"] = sounds;
    return document;
}

}  // namespace oracle
