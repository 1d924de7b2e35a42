#include "runtime/camera.h"

#include <initializer_list>

CameraState c;

namespace camera {

float4x4 Projection(float fovDegrees, int width, int height) {
    const float tanHalf = std::tan(fovDegrees * 3.1415927f / 180.0f * 0.5f);
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    float4x4 p;
    p.m[0][0] = (1.0f / tanHalf) / aspect;
    p.m[1][1] = 1.0f / tanHalf;
    p.m[2][2] = 1.001001f;
    p.m[2][3] = 1.0f;
    p.m[3][2] = -0.1001001f;
    return p;
}

float4x4 View(const CameraState& cam) {
    const float3 f = cam.forward / length(cam.forward);
    // Looking along the up vector leaves no side direction: another up gives one, screen-up
    // then points along +Z (or +X when looking along Z).
    float3 side = cross(cam.up, f);
    for (const float3 up : {float3{0, 0, 1}, float3{1, 0, 0}}) {
        if (dot(side, side) > 1e-12f) break;
        side = cross(up, f);
    }
    const float3 s = side / length(side);
    const float3 u = cross(f, s);
    const float3 p = cam.position;
    return {s.x, u.x, f.x, 0,  //
            s.y, u.y, f.y, 0,  //
            s.z, u.z, f.z, 0,  //
            -dot(p, s), -dot(p, u), -dot(p, f), 1};
}

}  // namespace camera
