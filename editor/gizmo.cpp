#include "editor/gizmo.h"


void Gizmo::render(std::vector<shapeProp>&, const float4x4&, const float4x4&, int) { isUsing = false; }

float4x4 Gizmo::makeModelMatrix(const shapeProp& shape) {
    constexpr float kDeg = 0.017453292f;
    return float4x4::Scale(shape.scale) * float4x4::RotationX(shape.rotation.x * kDeg) *
           float4x4::RotationY(shape.rotation.y * kDeg) * float4x4::RotationZ(shape.rotation.z * kDeg) *
           float4x4::Translation(shape.position);
}
