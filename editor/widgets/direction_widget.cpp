/*
 * Draws a ball with an arrow for a direction and turns the direction as the mouse drags the ball.
 * The turn goes into the caller's vector in small steps, one for each frame with mouse movement,
 * and the code here keeps no state of its own between frames.
 */
#include "editor/widgets/direction_widget.h"

#include <imgui.h>

#include <cmath>

namespace widgets {

namespace {
// A drag of 157 pixels turns by 1.57 radians, about 90 degrees.
constexpr float kRadiansPerPixel = 0.01f;
}

float3 TurnDirection(float3 d, float dx, float dy) {
    const float yaw = dx * kRadiansPerPixel, pitch = dy * kRadiansPerPixel;
    // About y, then about x.
    const float cy = std::cos(yaw), sy = std::sin(yaw);
    // For d = (0, 0, 1) and a yaw of 90 degrees, r is (1, 0, 0).
    float3 r{d.x * cy + d.z * sy, d.y, -d.x * sy + d.z * cy};
    const float cp = std::cos(pitch), sp = std::sin(pitch);
    return {r.x, r.y * cp - r.z * sp, r.y * sp + r.z * cp};
}

bool DirectionWidget(const char* label, float3& direction, float size, int) {
    ImGui::PushID(label);
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("##ball", ImVec2(size, size));
    bool changed = false;
    // The button stays active while the mouse is held, so a drag may leave the ball.
    if (ImGui::IsItemActive()) {
        const ImVec2 delta = ImGui::GetIO().MouseDelta;
        if (delta.x != 0 || delta.y != 0) {
            direction = TurnDirection(direction, delta.x, delta.y);
            changed = true;
        }
    }
    ImDrawList* draw = ImGui::GetWindowDrawList();
    const float radius = size * 0.5f - 2;
    const ImVec2 centre(origin.x + size * 0.5f, origin.y + size * 0.5f);
    draw->AddCircleFilled(centre, radius, IM_COL32(45, 55, 75, 255), 48);
    draw->AddCircle(centre, radius, IM_COL32(140, 150, 170, 255), 48, 1.5f);
    const float len = length(direction);
    // Dividing by a length of almost zero is avoided; the arrow then shrinks to a dot at the
    // centre.
    const float3 unit = len > 1e-6f ? direction / len : float3{0, 0, 0};
    // Screen x right, y up, z toward the viewer: the tip is brighter when it points at the viewer.
    const ImVec2 tip(centre.x + unit.x * radius * 0.9f, centre.y - unit.y * radius * 0.9f);
    const int shade = static_cast<int>(170 + 85 * -unit.z);
    draw->AddLine(centre, tip, IM_COL32(255, shade, 60, 255), 3);
    draw->AddCircleFilled(tip, 4, IM_COL32(255, shade, 60, 255));
    ImGui::TextUnformatted(label);
    ImGui::PopID();
    return changed;
}

}  // namespace widgets
