// Settings of the transform manipulator drawn over the selected shape (global instance giz).
#pragma once

#include <vector>

#include "core/math.h"
#include "core/scene.h"

class Gizmo {
public:
    // Operation numbers: translate on all axes, rotate (three axes and the screen ring), scale on all axes.
    static constexpr int kTranslate = 7;
    static constexpr int kRotate = 120;
    static constexpr int kScale = 896;
    static constexpr int kLocal = 0;
    static constexpr int kWorld = 1;

    float moveSnap[3] = {0.5f, 0.5f, 0.5f};
    float angleSnap[3] = {15, 15, 15};
    float scaleSnap[3] = {0.1f, 0.1f, 0.1f};
    bool isUsing = false;
    int operation = kTranslate;
    int mode = kLocal;
    bool snap = false;

    // Draws and applies the manipulator for the selected shape.
    void render(std::vector<shapeProp>& scene, const float4x4& view, const float4x4& projection, int gizmoMode);
    static float4x4 makeModelMatrix(const shapeProp& shape);
};

extern Gizmo giz;
