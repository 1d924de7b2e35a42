// Procedural meshes of the built-in shape types: indexed triangle lists whose vertices are
// merged by quantised position, each triangle facing a reference direction.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "core/scene/math.h"
#include "core/scene/scene.h"
#include "core/scene/template_shapes.h"

namespace Shapes {

// A vertex position quantised to 1e-6: llround(coordinate * 1e6) per axis.
struct PositionKey {
    int64_t x = 0;
    int64_t y = 0;
    int64_t z = 0;
    bool operator==(const PositionKey&) const = default;
};

struct PositionKeyHash {
    size_t operator()(const PositionKey& key) const;
};

using VertexMap = std::unordered_map<PositionKey, uint32_t, PositionKeyHash>;

PositionKey MakePositionKey(float3 position);

// Fills object (its type already set) with the mesh and name of its type; number, when not 0,
// is appended to the name. True when the object has at least one vertex and one index.
bool CreateMesh(shapeProp& object, int number);

// Adds triangle (a, b, c), turned to face ref, merging vertices already in map. A degenerate
// triangle adds nothing; one that collapses after quantisation adds its new vertices only.
void AddTriangle(shapeProp& object, VertexMap& map, float3 a, float3 b, float3 c, float3 ref);

void CreateCube(shapeProp& object, VertexMap& map);
void CreateSphere(shapeProp& object, VertexMap& map, bool inward);
void CreateCylinder(shapeProp& object, VertexMap& map);
void CreateTorus(shapeProp& object, VertexMap& map);
void CreatePyramid(shapeProp& object, VertexMap& map);

}  // namespace Shapes
