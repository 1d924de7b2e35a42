// Readers behind saveLoad::ImportMesh. Each fills a fresh output record and reports success;
// none touches a shape or the shape-type list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/scene/scene.h"

namespace meshImport {

// Geometry and material zones of one imported file.
struct MeshData {
    std::vector<float4> vert;
    std::vector<uint32_t> indices;
    std::vector<float2> UV;
    std::vector<float3> VColors;
    std::unordered_map<int32_t, std::vector<float3>> MatZones;
    std::unordered_map<int32_t, int32_t> MatAssignments;
};

// Everything a glTF or GLB file gives a shape.
struct GltfData {
    MeshData mesh;
    std::vector<shapeNode> nodes;
    std::vector<shapeScene> scenes;
    std::vector<shapeSkin> skins;
    std::vector<bone> bones;
    std::vector<shapeAnimation> animations;
    int32_t activeSceneIndex = -1;
};

// The planar texture coordinate of a vertex without one.
inline float2 PlanarUV(float x, float z) { return {(x + 1) * 0.5f, (z + 1) * 0.5f}; }

// Converts an OBJ index text against a list of count elements (1-based, negative from the end).
bool parseObjIndex(std::string_view text, uint64_t count, int64_t& out);

// Reads the text of an OBJ file.
bool ReadObj(std::string_view text, MeshData& out);

// Reads a glTF text or GLB file held in memory. External buffers are looked up in baseDir;
// with an empty baseDir no other file is read.
bool ReadGltf(std::string_view bytes, const std::string& baseDir, GltfData& out);

}  // namespace meshImport
