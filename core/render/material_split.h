// The split of a shape's triangles by material that the material batches are made from.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/scene/scene.h"

namespace pipeline {

// The indices of every valid triangle (all three below the vertex count), in order, listed under
// its material, ascending. A triangle takes the assignment of the first zone, by ascending key,
// that holds all three of its vertex positions (exact float equality); without one, or when that
// zone has no assignment, the key -1 assignment, else -1. Linear in the vertices, indices and
// zone positions.
std::map<int32_t, std::vector<uint32_t>> SplitByMaterial(const shapeProp& shape);

}  // namespace pipeline
