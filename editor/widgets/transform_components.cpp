#include "editor/widgets/transform_components.h"

#include <cmath>

namespace widgets {

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 1.0f / kDegToRad;
// Rows shorter than this count as a zero scale.
constexpr float kZeroScale = 1e-8f;

float3 Row(const float4x4& m, int r) { return {m[r][0], m[r][1], m[r][2]}; }

// A unit vector at right angles to a unit vector.
float3 Perpendicular(float3 v) {
    const float3 other = std::fabs(v.x) < 0.9f ? float3{1, 0, 0} : float3{0, 1, 0};
    return normalize(cross(v, other));
}

}  // namespace

float4x4 RecomposeMatrixFromComponents(const float3& t, const float3& r, const float3& s) {
    return float4x4::Scale(s) * float4x4::RotationX(r.x * kDegToRad) * float4x4::RotationY(r.y * kDegToRad) *
           float4x4::RotationZ(r.z * kDegToRad) * float4x4::Translation(t);
}

bool DecomposeMatrixToComponents(const float4x4& m, float3& translation, float3& rotationDegrees, float3& scale) {
    for (int i = 0; i < 16; ++i)
        if (!std::isfinite(m.data()[i])) return false;

    float3 axes[3];
    float3 s;
    bool present[3];
    int count = 0;
    for (int i = 0; i < 3; ++i) {
        axes[i] = Row(m, i);
        s[i] = length(axes[i]);
        present[i] = s[i] > kZeroScale;
        if (present[i]) {
            axes[i] = axes[i] / s[i];
            ++count;
        } else {
            s[i] = 0;
        }
    }
    // Axes of a zero scale are rebuilt at right angles to the others; they leave no trace in
    // the matrix, so any such choice recomposes it.
    if (count == 0) {
        axes[0] = {1, 0, 0};
        axes[1] = {0, 1, 0};
        axes[2] = {0, 0, 1};
    } else if (count == 1) {
        const int k = present[0] ? 0 : present[1] ? 1 : 2;
        const int a = (k + 1) % 3, b = (k + 2) % 3;
        axes[a] = Perpendicular(axes[k]);
        axes[b] = cross(axes[k], axes[a]);
    } else if (count == 2) {
        const int k = !present[0] ? 0 : !present[1] ? 1 : 2;
        axes[k] = normalize(cross(axes[(k + 1) % 3], axes[(k + 2) % 3]));
    }
    // A mirrored matrix: the mirror goes into the scale of the first axis.
    if (dot(cross(axes[0], axes[1]), axes[2]) < 0) {
        axes[0] = -axes[0];
        s.x = -s.x;
    }

    // Rows of Rx * Ry * Rz: row 0 = (cy cz, cy sz, -sy), row 1 ends in sx cy, row 2 in cx cy.
    const float sy = std::fmax(-1.0f, std::fmin(1.0f, -axes[0].z));
    const float y = std::asin(sy);
    float x, z;
    if (std::fabs(sy) < 0.99999f) {
        x = std::atan2(axes[1].z, axes[2].z);
        z = std::atan2(axes[0].y, axes[0].x);
    } else {
        // Gimbal lock: only x - z (or x + z) is fixed; z is taken as 0, so row 1 is (sx sy, cx, 0).
        z = 0;
        x = std::atan2(axes[1].x * sy, axes[1].y);
    }
    translation = Row(m, 3);
    // Adding 0 turns a negative zero into 0, which reads better in the panels.
    rotationDegrees = {x * kRadToDeg + 0.0f, y * kRadToDeg + 0.0f, z * kRadToDeg + 0.0f};
    scale = s;
    return true;
}

}  // namespace widgets
