// A transform manipulator drawn with ImGui draw lists over a 3D view: arrows to move along an
// axis, rings to turn about an axis or the view direction, and boxed axes to scale, in local or
// world axes, with optional snapping. One manipulator is active at a time (state is global).
#pragma once

#include "core/scene/math.h"

namespace widgets::manipulator {

// Operation bits; the sums are the usual choices.
enum Operation : int {
    TranslateX = 1,
    TranslateY = 2,
    TranslateZ = 4,
    RotateX = 8,
    RotateY = 16,
    RotateZ = 32,
    RotateScreen = 64,
    ScaleX = 128,
    ScaleY = 256,
    ScaleZ = 512,
    Translate = TranslateX | TranslateY | TranslateZ,                // 7
    Rotate = RotateX | RotateY | RotateZ | RotateScreen,             // 120
    Scale = ScaleX | ScaleY | ScaleZ,                                // 896
};

// Axes of moves and turns; scaling always follows the object's own axes.
enum Mode : int { Local = 0, World = 1 };

// Starts a frame; a drag whose manipulator was not drawn in the last frame ends.
void BeginFrame();

// The screen rectangle that the projection maps onto, in ImGui display coordinates.
void SetRect(float x, float y, float width, float height);

// Draws the manipulator for matrix (scale, rotation, translation; row vectors) seen through
// view and a perspective projection, and applies a drag of the left mouse button to it. snap,
// when not null, holds the step per axis for moves, or in its first value the angle step in
// degrees for turns and the scale-factor step for scaling. True when matrix was changed.
bool Manipulate(const float4x4& view, const float4x4& projection, int operation, int mode, float4x4& matrix,
                const float* snap);

// The mouse is over a handle of the last drawn manipulator.
bool IsOver();
// A drag is in progress.
bool IsUsing();

}  // namespace widgets::manipulator
