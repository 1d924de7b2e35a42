// Host functions on the camera.
#include <cmath>

#include "runtime/host/host_context.h"
#include "runtime/host/host_functions.h"

namespace KXAPIHost {
namespace {

// A null context and a context without a camera both come out as null, so callers test one
// pointer.
CameraState* Camera(void* ctx) {
    Context* c = Ctx(ctx);
    return c ? c->camera : nullptr;
}

// Bound on a squared length, so directions of length 0.0001 or less count as having no direction.
constexpr float kMinSquaredLength = 1e-8f;
constexpr float kDegreesToRadians = 0.017453292f;

}  // namespace

// Both vectors are checked before the first write, so on failure neither output has been touched.
bool GetCameraState(void* ctx, float* position, float* forward) {
    const CameraState* camera = Camera(ctx);
    if (!camera || !position || !forward) return false;
    if (!isfinite(camera->position) || !isfinite(camera->forward)) return false;
    for (size_t i = 0; i < 3; ++i) {
        position[i] = camera->position[i];
        forward[i] = camera->forward[i];
    }
    return true;
}

bool SetCameraState(void* ctx, const float* position, const float* forward) {
    CameraState* camera = Camera(ctx);
    if (!camera || !position || !forward || !Finite3(position) || !Finite3(forward)) return false;
    const float3 f0{forward[0], forward[1], forward[2]};
    const float squared = dot(f0, f0);
    if (squared <= kMinSquaredLength) return false;
    // A forward of (0, 0, 2) has squared length 4, is scaled by 0.5 and stored as (0, 0, 1). A
    // component of 1e20 squares past the float range.
    camera->position = float3{position[0], position[1], position[2]};
    // A squared length that overflowed to infinity scales forward to zero: only the position is set.
    const float3 f = f0 * (1.0f / std::sqrt(squared));
    if (dot(f, f) <= kMinSquaredLength) return true;
    camera->forward = f / length(f);
    return true;
}

// Angles are in degrees, yaw first, then pitch; the third is unused but must be finite. Yaw 0 and
// pitch 0 give (1, 0, 0), and pitch 90 gives about (0, 1, 0).
bool CalcCameraForward(void* ctx, const float* angles, float* out) {
    if (!Camera(ctx) || !angles || !out || !Finite3(angles)) return false;
    const float yaw = angles[0] * kDegreesToRadians;
    const float pitch = angles[1] * kDegreesToRadians;
    const float result[3] = {std::cos(yaw) * std::cos(pitch), std::sin(pitch), std::sin(yaw) * std::cos(pitch)};
    if (!Finite3(result)) return false;
    for (size_t i = 0; i < 3; ++i) out[i] = result[i];
    return true;
}

}  // namespace KXAPIHost
