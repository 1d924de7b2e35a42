// Boxes for the physics tests and benchmark: the eight corners of a unit cube, placed and
// scaled, of mass 1 when simulated (the physics takes a mass of 0 as 1 too).
#pragma once

#include "core/scene/scene.h"

namespace box_scene {

inline shapeProp Box(float3 position, float3 scale = {1, 1, 1}, bool simulated = false) {
    shapeProp s;
    for (float x : {-0.5f, 0.5f})
        for (float y : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f}) s.vert.push_back({x, y, z, 1});
    s.position = position;
    s.scale = scale;
    s.physics = simulated;
    s.mass = 1;
    return s;
}

}  // namespace box_scene
