// Settings of the transform manipulator drawn over the selected shape (global instance giz).
#pragma once

#include <vector>

#include "core/scene/math.h"
#include "core/scene/scene.h"
#include "editor/widgets/manipulator.h"

class Gizmo {
public:
    // Operation numbers: translate on all axes, rotate (three axes and the screen ring), scale on all axes.
    static constexpr int kTranslate = widgets::manipulator::Translate;
    static constexpr int kRotate = widgets::manipulator::Rotate;
    static constexpr int kScale = widgets::manipulator::Scale;
    static constexpr int kLocal = widgets::manipulator::Local;
    static constexpr int kWorld = widgets::manipulator::World;
    static_assert(kTranslate == 7 && kRotate == 120 && kScale == 896 && kLocal == 0 && kWorld == 1);

    float moveSnap[3] = {0.5f, 0.5f, 0.5f};
    float angleSnap[3] = {15, 15, 15};
    float scaleSnap[3] = {0.1f, 0.1f, 0.1f};
    bool isUsing = false;
    int operation = kTranslate;
    int mode = kLocal;
    bool snap = false;

    // Draws and applies the manipulator for the selected shape (windowState::currentShape); a
    // change rewrites the shape's position, rotation and scale and marks the level changed.
    void render(std::vector<shapeProp>& scene, const float4x4& view, const float4x4& projection, int gizmoMode);
    static float4x4 makeModelMatrix(const shapeProp& shape);
};

extern Gizmo giz;
