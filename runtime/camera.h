// The player's camera, moved by user modules and turned into view and projection every frame.
#pragma once

#include "core/scene/math.h"

struct CameraState {
    float3 position{0, 0, 0};
    float3 forward{0, 0, 1};
    float3 up{0, 1, 0};
    float4x4 projection = float4x4::Identity();
    float fov = 60;  // vertical, degrees
};

extern CameraState c;

namespace camera {
// Left-handed perspective with depth 0 at near (0.1) and 1 at far (100), for a framebuffer of w x h.
float4x4 Projection(float fovDegrees, int width, int height);
// Left-handed look-along view from position, forward and up.
float4x4 View(const CameraState& cam);
}  // namespace camera
