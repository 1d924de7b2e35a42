// The records the mesh readers fill: geometry with material zones, and everything a glTF file
// gives a shape.
#pragma once

#include <cstdint>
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

}  // namespace meshImport
