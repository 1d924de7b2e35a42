// A direction control for lights: a ball with the direction drawn as an arrow; dragging turns it.
#pragma once

#include "core/scene/math.h"

namespace widgets {

// Draws the control, size pixels square, with its label below. Dragging horizontally turns the
// direction about the vertical axis, vertically about the screen's horizontal axis. True when
// the direction was changed this frame (it may then need normalising by the caller).
bool DirectionWidget(const char* label, float3& direction, float size, int modeFlags);

// The direction turned by a drag of (dx, dy) pixels, at the control's turn rate.
float3 TurnDirection(float3 direction, float dx, float dy);

}  // namespace widgets
