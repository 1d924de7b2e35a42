/*
 * Draws handles for moving, turning and scaling over a 3D view and turns mouse drags on them into
 * a new matrix. Each frame the caller runs BeginFrame, sets the rectangle if it changed, and calls
 * Manipulate, which either looks for a handle under the mouse or carries on the running drag.
 * Frame holds what is worked out anew from the camera and mouse, while the single State s carries
 * the drag from one frame to the next. A drag is measured from the matrix and hit point stored at
 * its start.
 */
#include "editor/widgets/manipulator.h"

#include <imgui.h>

#include <cmath>

#include "editor/widgets/transform_components.h"

namespace widgets::manipulator {

namespace {

constexpr int kScreenAxis = 3;
// A rectangle 1000 pixels high gives arrows of 160 pixels, at whatever distance the object lies.
constexpr float kSizeOfHeight = 0.16f;  // arrow length as a share of the rectangle's height
constexpr float kGrab = 8;              // pixels around a handle that grab it
constexpr float kHeadLength = 14;
constexpr int kRingPoints = 64;

enum class Kind { None, Move, Turn, Scale };

struct Handle {
    Kind kind = Kind::None;
    int axis = -1;  // 0..2, or kScreenAxis for the view ring
};

// Lives across frames. The fields from active on have meaning only while a drag runs and are set
// by StartDrag; there is one State, so one drag at a time.
struct State {
    float x = 0, y = 0, width = 0, height = 0;
    bool drawn = false;  // Manipulate ran in this frame
    bool over = false;
    bool dragging = false;
    Handle active;
    float4x4 start;
    float3 axis, normal, startHit, lastHit;
    float angle = 0;  // radians turned so far
};
State s;

// What the current frame sees: projections of points and the mouse ray.
struct Frame {
    float4x4 viewProj, inverseViewProj;
    float3 eye, origin;
    float pixels = 0, worldLength = 0;
    float3 axes[3];       // moves and turns
    float3 scaleAxes[3];  // scaling: always the object's axes
    float3 ray;
    ImVec2 mouse;

    bool ToScreen(const float3& p, ImVec2& out) const {
        const float4 clip = float4{p, 1} * viewProj;
        if (clip.w <= 1e-5f) return false;
        // Clip space has y up and the screen y down, so (-1, 1) lands on the rectangle's top left
        // corner.
        out = ImVec2(s.x + (clip.x / clip.w * 0.5f + 0.5f) * s.width, s.y + (0.5f - clip.y / clip.w * 0.5f) * s.height);
        return true;
    }
};

float3 Row(const float4x4& m, int r) { return {m[r][0], m[r][1], m[r][2]}; }

float Distance(ImVec2 a, ImVec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

float SegmentDistance(ImVec2 p, ImVec2 a, ImVec2 b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    // Clamping makes points beyond an end measure to that end; a segment of no length gives t = 0.
    t = std::fmax(0.0f, std::fmin(1.0f, t));
    return Distance(p, ImVec2(a.x + dx * t, a.y + dy * t));
}

bool RayPlane(const float3& origin, const float3& dir, const float3& point, const float3& normal, float3& hit) {
    const float d = dot(dir, normal);
    if (std::fabs(d) < 1e-6f) return false;
    const float t = dot(point - origin, normal) / d;
    if (t < 0) return false;
    hit = origin + dir * t;
    return true;
}

// Rotation by angle (radians) about the unit axis n, for row vectors.
float4x4 AxisAngle(const float3& n, float angle) {
    const float c = std::cos(angle), sn = std::sin(angle), k = 1 - c;
    // With n = (0, 0, 1) and 90 degrees, the row vector (1, 0, 0) turns into (0, 1, 0).
    return {c + k * n.x * n.x,        k * n.x * n.y + sn * n.z, k * n.x * n.z - sn * n.y, 0,
            k * n.y * n.x - sn * n.z, c + k * n.y * n.y,        k * n.y * n.z + sn * n.x, 0,
            k * n.z * n.x + sn * n.y, k * n.z * n.y - sn * n.x, c + k * n.z * n.z,        0,
            0,                        0,                        0,                        1};
}

// With a step of 15, 7 gives 0 and 8 gives 15; a step of zero or less leaves the value alone.
float Snapped(float value, float step) { return step > 0 ? std::round(value / step) * step : value; }

// Fills f for this frame. The result is false when the object's origin is at or behind the eye or
// the rectangle is empty, and f is then only partly filled.
bool MakeFrame(const float4x4& view, const float4x4& projection, int mode, const float4x4& matrix, Frame& f) {
    f.viewProj = view * projection;
    f.inverseViewProj = f.viewProj.Inverse();
    f.eye = Row(view.Inverse(), 3);
    f.origin = Row(matrix, 3);
    const float depth = (float4{f.origin, 1} * f.viewProj).w;
    if (depth <= 1e-4f || projection[1][1] == 0 || s.height <= 0 || s.width <= 0) return false;
    f.pixels = kSizeOfHeight * s.height;
    // Inverts the projection: at depth 10, height 1000 and projection[1][1] = 1, 160 pixels are
    // 3.2 units.
    f.worldLength = f.pixels * 2 * depth / (projection[1][1] * s.height);
    // The object's axes come from its rotation, so a zero scale still leaves all three.
    float3 t, r, scale;
    const float4x4 turn = DecomposeMatrixToComponents(matrix, t, r, scale)
                              ? RecomposeMatrixFromComponents({0, 0, 0}, r, {1, 1, 1})
                              : float4x4::Identity();
    for (int i = 0; i < 3; ++i) {
        float3 world{};
        world[i] = 1;
        f.scaleAxes[i] = Row(turn, i);
        f.axes[i] = mode == World ? world : f.scaleAxes[i];
    }
    const ImGuiIO& io = ImGui::GetIO();
    f.mouse = io.MousePos;
    const float nx = (f.mouse.x - s.x) / s.width * 2 - 1, ny = 1 - (f.mouse.y - s.y) / s.height * 2;
    const float4 p = float4{nx, ny, 0.5f, 1} * f.inverseViewProj;
    f.ray = p.w != 0 ? normalize(p.xyz() / p.w - f.eye) : float3{};
    return true;
}

// The ring about an axis, as screen points; false when too little of it can be seen.
int RingPoints(const Frame& f, int axis, ImVec2* out) {
    if (axis == kScreenAxis) {
        ImVec2 centre;
        if (!f.ToScreen(f.origin, centre)) return 0;
        const float r = f.pixels * 1.15f;
        for (int i = 0; i < kRingPoints; ++i) {
            const float t = 2 * kPi * i / kRingPoints;
            out[i] = ImVec2(centre.x + r * std::cos(t), centre.y + r * std::sin(t));
        }
        return kRingPoints;
    }
    const float3 n = f.axes[axis];
    // The helper vector must not be parallel to n, or the cross product would vanish; y serves
    // unless n is nearly y itself.
    const float3 u = normalize(cross(n, std::fabs(n.y) < 0.9f ? float3{0, 1, 0} : float3{1, 0, 0}));
    const float3 v = cross(n, u);
    int count = 0;
    for (int i = 0; i < kRingPoints; ++i) {
        const float t = 2 * kPi * i / kRingPoints;
        // One point behind the eye drops the whole ring, since a partial one would be closed by a
        // false line.
        if (!f.ToScreen(f.origin + (u * std::cos(t) + v * std::sin(t)) * f.worldLength, out[count])) return 0;
        ++count;
    }
    return count;
}

// Screen ends of an axis handle; false when the axis points (nearly) at the viewer.
bool AxisEnds(const Frame& f, const float3& axis, ImVec2& from, ImVec2& to) {
    ImVec2 centre;
    if (!f.ToScreen(f.origin, centre) || !f.ToScreen(f.origin + axis * f.worldLength, to)) return false;
    if (Distance(centre, to) < 0.2f * f.pixels) return false;
    from = ImVec2(centre.x + (to.x - centre.x) * 0.2f, centre.y + (to.y - centre.y) * 0.2f);
    return true;
}

ImVec2 ArrowTip(ImVec2 from, ImVec2 to) {
    const float len = Distance(from, to);
    return ImVec2(to.x + (to.x - from.x) / len * kHeadLength, to.y + (to.y - from.y) / len * kHeadLength);
}

Handle HandleUnderMouse(const Frame& f, int operation) {
    Handle best;
    float bestDistance = kGrab;
    auto consider = [&](float d, Kind kind, int axis) {
        if (d < bestDistance) {
            bestDistance = d;
            best = {kind, axis};
        }
    };
    ImVec2 ring[kRingPoints];
    for (int i = 0; i < 3; ++i) {
        ImVec2 from, to;
        // The flags of one kind must be consecutive bits, X first; in the ring loop below,
        // shifting RotateX by 3 gives the view ring.
        if ((operation & (TranslateX << i)) && AxisEnds(f, f.axes[i], from, to))
            consider(SegmentDistance(f.mouse, from, ArrowTip(from, to)), Kind::Move, i);
        if ((operation & (ScaleX << i)) && AxisEnds(f, f.scaleAxes[i], from, to))
            consider(SegmentDistance(f.mouse, from, to), Kind::Scale, i);
    }
    for (int i = 0; i <= kScreenAxis; ++i) {
        if (!(operation & (RotateX << i))) continue;
        const int n = RingPoints(f, i, ring);
        for (int k = 0; k < n; ++k) consider(SegmentDistance(f.mouse, ring[k], ring[(k + 1) % n]), Kind::Turn, i);
    }
    return best;
}

bool StartDrag(const Frame& f, Handle h, const float4x4& matrix) {
    if (h.kind == Kind::Turn) {
        s.axis = h.axis == kScreenAxis ? normalize(f.eye - f.origin) : f.axes[h.axis];
        s.normal = s.axis;
    } else {
        s.axis = h.kind == Kind::Scale ? f.scaleAxes[h.axis] : f.axes[h.axis];
        // The plane through the axis that faces the viewer most.
        s.normal = normalize(cross(s.axis, cross(f.eye - f.origin, s.axis)));
    }
    // Without a point on the drag plane there is nothing to measure from, so no drag begins.
    if (length(s.normal) == 0 || !RayPlane(f.eye, f.ray, f.origin, s.normal, s.startHit)) return false;
    // Dragged divides by this distance.
    if (h.kind == Kind::Scale && std::fabs(dot(s.startHit - f.origin, s.axis)) < 1e-6f) return false;
    s.start = matrix;
    s.lastHit = s.startHit;
    s.angle = 0;
    s.active = h;
    s.dragging = true;
    return true;
}

// The matrix the drag gives for the mouse of this frame.
float4x4 Dragged(const Frame& f, const float* snap) {
    float3 hit;
    // Working from s.start and not from the last result keeps snapping and rounding from piling
    // up.
    float4x4 m = s.start;
    const float3 origin = Row(s.start, 3);
    // When the mouse ray misses the plane the last hit stands in, so the object holds still and
    // does not jump.
    if (!RayPlane(f.eye, f.ray, origin, s.normal, hit)) hit = s.lastHit;
    if (s.active.kind == Kind::Move) {
        float d = dot(hit - s.startHit, s.axis);
        // Snapping acts on the distance moved, not on the position: from 0.3 with step 1, a move
        // of 1.4 ends at 1.3.
        if (snap) d = Snapped(d, snap[s.active.axis]);
        const float3 moved = origin + s.axis * d;
        for (int c = 0; c < 3; ++c) m[3][c] = moved[c];
    } else if (s.active.kind == Kind::Scale) {
        // Grabbed 2 units from the origin and dragged to 3, the axis grows by a factor of 1.5;
        // crossing the origin makes the ratio negative.
        float ratio = dot(hit - origin, s.axis) / dot(s.startHit - origin, s.axis);
        if (snap) ratio = Snapped(ratio, snap[0]);
        for (int c = 0; c < 3; ++c) m[s.active.axis][c] *= ratio;
    } else {
        // Turns add up frame by frame, so a drag can go round more than once.
        const float3 a = normalize(s.lastHit - origin), b = normalize(hit - origin);
        // atan2 gives the signed turn since the last frame, between -pi and pi. s.angle stays
        // unsnapped, so small turns still add up to the next step.
        if (length(a) > 0 && length(b) > 0) s.angle += std::atan2(dot(cross(a, b), s.normal), dot(a, b));
        float degrees = s.angle * 180.0f / kPi;
        if (snap) degrees = Snapped(degrees, snap[0]);
        m = s.start * float4x4::Translation(-origin) * AxisAngle(s.normal, degrees * kPi / 180.0f) *
            float4x4::Translation(origin);
        // The turn leaves the origin in place; writing it back removes the rounding of the two
        // translations.
        for (int c = 0; c < 3; ++c) m[3][c] = origin[c];
    }
    s.lastHit = hit;
    return m;
}

ImU32 AxisColour(int axis, bool lit) {
    if (lit) return IM_COL32(255, 215, 40, 255);
    switch (axis) {
        case 0: return IM_COL32(230, 55, 55, 255);
        case 1: return IM_COL32(70, 210, 70, 255);
        case 2: return IM_COL32(60, 100, 245, 255);
        default: return IM_COL32(225, 225, 225, 255);
    }
}

void Draw(const Frame& f, int operation, Handle lit) {
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    auto isLit = [&](Kind kind, int axis) { return lit.kind == kind && lit.axis == axis; };
    ImVec2 ring[kRingPoints];
    for (int i = 0; i <= kScreenAxis; ++i) {
        if (!(operation & (RotateX << i))) continue;
        const int n = RingPoints(f, i, ring);
        if (n > 0) draw->AddPolyline(ring, n, AxisColour(i, isLit(Kind::Turn, i)), ImDrawFlags_Closed, 3);
    }
    for (int i = 0; i < 3; ++i) {
        ImVec2 from, to;
        if ((operation & (TranslateX << i)) && AxisEnds(f, f.axes[i], from, to)) {
            const ImU32 colour = AxisColour(i, isLit(Kind::Move, i));
            const ImVec2 tip = ArrowTip(from, to);
            const float len = Distance(to, tip);
            const ImVec2 side((tip.y - to.y) / len * 6, -(tip.x - to.x) / len * 6);
            draw->AddLine(from, to, colour, 3);
            draw->AddTriangleFilled(tip, ImVec2(to.x + side.x, to.y + side.y), ImVec2(to.x - side.x, to.y - side.y),
                                    colour);
        }
        if ((operation & (ScaleX << i)) && AxisEnds(f, f.scaleAxes[i], from, to)) {
            const ImU32 colour = AxisColour(i, isLit(Kind::Scale, i));
            draw->AddLine(from, to, colour, 3);
            draw->AddRectFilled(ImVec2(to.x - 5, to.y - 5), ImVec2(to.x + 5, to.y + 5), colour);
        }
    }
    ImVec2 centre;
    if (f.ToScreen(f.origin, centre)) draw->AddCircleFilled(centre, 4, IM_COL32(235, 235, 235, 255));
}

}  // namespace

void BeginFrame() {
    // If Manipulate did not run since the last call, nothing follows the drag any more, not even
    // the button's release, so it ends here.
    if (!s.drawn) s.dragging = false;
    s.drawn = false;
    s.over = false;
}

void SetRect(float x, float y, float width, float height) {
    s.x = x;
    s.y = y;
    s.width = width;
    s.height = height;
}

// A null snap turns snapping off; otherwise moves read snap[axis], turns and scaling snap[0].
// During a drag the matrix is overwritten, so changes made to it elsewhere meanwhile are lost.
bool Manipulate(const float4x4& view, const float4x4& projection, int operation, int mode, float4x4& matrix,
                const float* snap) {
    s.drawn = true;
    s.over = false;
    Frame f;
    const ImGuiIO& io = ImGui::GetIO();
    if (!MakeFrame(view, projection, mode, matrix, f)) {
        // The drag survives while the object cannot be drawn, but a release in that time still has
        // to end it.
        if (!io.MouseDown[0]) s.dragging = false;
        return false;
    }
    bool changed = false;
    Handle lit;
    if (s.dragging) {
        const float4x4 result = Dragged(f, snap);
        // The comparison is with the caller's matrix, so a mouse at rest reports no change.
        changed = !(result == matrix);
        matrix = result;
        lit = s.active;
        if (!io.MouseDown[0]) s.dragging = false;
        // The handles follow the changed matrix.
        MakeFrame(view, projection, mode, matrix, f);
    } else {
        lit = HandleUnderMouse(f, operation);
        // A click meant for an ImGui window over the scene must not grab a handle behind it.
        s.over = lit.kind != Kind::None && !io.WantCaptureMouse;
        if (!s.over) lit = {};
        if (s.over && io.MouseClicked[0]) StartDrag(f, lit, matrix);
    }
    Draw(f, operation, lit);
    return changed;
}

// False during a drag, since hovering is tested only when none runs; ask IsUsing as well to know
// whether the mouse is taken.
bool IsOver() { return s.over; }
bool IsUsing() { return s.dragging; }

}  // namespace widgets::manipulator
