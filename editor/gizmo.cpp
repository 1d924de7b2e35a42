/*
 * Draws the manipulator for the selected shape and writes a drag back into it. The shape's
 * position, rotation and scale are composed into one matrix, Manipulate edits that matrix, and a
 * change is split into the three parts again before the level is marked changed.
 */
#include "editor/gizmo.h"

#include <imgui.h>

#include "editor/widgets/transform_components.h"

void Gizmo::render(std::vector<shapeProp>& scene, const float4x4& view, const float4x4& projection, int gizmoMode) {
    namespace manip = widgets::manipulator;
    // Cleared ahead of the early return, so a frame without a valid selection cannot keep the flag
    // of an earlier one.
    isUsing = false;
    // A gizmoMode outside 0 to 2 keeps the previous operation.
    if (gizmoMode == 0) operation = kTranslate;
    else if (gizmoMode == 1) operation = kRotate;
    else if (gizmoMode == 2) operation = kScale;
    manip::BeginFrame();

    const int selected = windowState::currentShape;
    if (selected < 0 || static_cast<size_t>(selected) >= scene.size()) return;
    shapeProp& shape = scene[static_cast<size_t>(selected)];

    const ImVec2 display = ImGui::GetIO().DisplaySize;
    manip::SetRect(0, 0, display.x, display.y);
    float4x4 model = makeModelMatrix(shape);
    const float* snapValues = nullptr;
    if (snap) snapValues = operation == kRotate ? angleSnap : operation == kScale ? scaleSnap : moveSnap;
    const bool changed = manip::Manipulate(view, projection, operation, mode, model, snapValues);
    isUsing = manip::IsOver() || manip::IsUsing();
    if (!changed) return;
    float3 position, rotation, scale;
    // A matrix with a non-finite number leaves the shape as it was.
    if (!widgets::DecomposeMatrixToComponents(model, position, rotation, scale)) return;
    shape.position = position;
    shape.rotation = rotation;
    shape.scale = scale;
    windowState::changes = true;
}

float4x4 Gizmo::makeModelMatrix(const shapeProp& shape) {
    return widgets::RecomposeMatrixFromComponents(shape.position, shape.rotation, shape.scale);
}
