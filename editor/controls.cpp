/*
 * Turns one frame of keyboard and mouse state into camera motion, picking, shortcuts and scene
 * edits. The key, button, character and pointer callbacks just queue events; takeInput drains them
 * into states, ProcessInput copies those into an InputFrame, and ApplyInput acts on it and returns
 * a cursor request for ProcessInput to carry out. Scrolling bypasses the queue and moves the
 * camera at once. Vectors are rows multiplied from the left, so the last matrix row holds the
 * translation, and picking relies on the same projection that ApplyInput last built.
 */
#include "editor/controls.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cmath>
#include <limits>

#include "core/files/saveLoad.h"
#include "editor/actions/position_box.h"
#include "editor/gizmo.h"
#include "editor/panels/gui.h"

namespace {

constexpr float kDegToRad = 0.017453292f;

// Tests both ends of the range, so -1 (nothing selected) and an index past the end of a shortened
// scene are refused before they are used as a subscript.
bool ValidSelection(const std::vector<shapeProp>& scene) {
    return windowState::currentShape >= 0 && static_cast<size_t>(windowState::currentShape) < scene.size();
}

// An edge-triggered shortcut: true once per press while its latch is armed; releasing the key
// re-arms it.
bool Edge(bool& armed, bool pressed, bool condition) {
    if (!pressed) {
        armed = true;
        return false;
    }
    // A press whose condition fails leaves the latch armed, so it can still fire later while the
    // key is held: with Space down first and Ctrl second, the content window toggles when Ctrl
    // arrives.
    if (!armed || !condition) return false;
    armed = false;
    return true;
}

// Scales, rotates about X, Y and Z in that order, then translates; another order would move the
// picked triangles elsewhere. cr and sr hold the cosines and sines of the three angles. With 90
// degrees about Y, (1, 0, 0) becomes (0, 0, -1).
float3 ToWorld(const float4& v, const shapeProp& s, float3 cr, float3 sr) {
    float x = v.x * s.scale.x, y = v.y * s.scale.y, z = v.z * s.scale.z;
    // t keeps the new coordinate aside until the old one has been used in the second equation of
    // the pair.
    float t = y * cr.x - z * sr.x;  // about X
    z = y * sr.x + z * cr.x;
    y = t;
    t = x * cr.y + z * sr.y;  // about Y
    z = -x * sr.y + z * cr.y;
    x = t;
    t = x * cr.z - y * sr.z;  // about Z
    y = x * sr.z + y * cr.z;
    x = t;
    return float3{x, y, z} + s.position;
}

}  // namespace

// The camera axes form the columns and the dot products move the eye to the origin. front must not
// be vertical, since r would then be the normalised zero vector; the pitch limit in ApplyInput
// keeps it away from there. A front of (0, 0, 1) gives r = (1, 0, 0) and u = (0, 1, 0).
float4x4 Controlls::makeViewMatrix(float3 eye, float3 front) {
    const float3 fw = normalize(front);
    const float3 r = normalize(float3{fw.z, 0, -fw.x});
    const float3 u = cross(fw, r);
    return {r.x, u.x, fw.x, 0,  //
            r.y, u.y, fw.y, 0,  //
            r.z, u.z, fw.z, 0,  //
            -dot(eye, r), -dot(eye, u), -dot(eye, fw), 1};
}

float4x4 Controlls::makeProjection(float fovDegrees, float aspect, bool glDepth) {
    constexpr float n = 0.1f, f = 100.0f;
    const float yScale = 1.0f / std::tan(fovDegrees * kDegToRad / 2.0f);
    const float xScale = yScale / aspect;
    float4x4 p;
    p[0][0] = xScale;
    p[1][1] = yScale;
    // Copies the view-space z into w, so the later division by w makes distant things smaller.
    p[2][3] = 1;
    // Both branches map z = 100 to depth 1; z = 0.1 becomes -1 with glDepth and 0 without it.
    if (glDepth) {
        p[2][2] = (f + n) / (f - n);
        p[3][2] = -2 * f * n / (f - n);
    } else {
        p[2][2] = f / (f - n);
        p[3][2] = -n * f / (f - n);
    }
    return p;
}

float3 Controlls::screenPosToWorldRay(float x, float y, const float4x4& projection, const float4x4& view, int width,
                                      int height, bool glDepth) {
    // Maps the cursor to -1..1 and flips y, which grows downwards in the window. In an 800 by 600
    // window, (400, 300) gives (0, 0) and the top left corner gives (-1, 1). Width and height must
    // not be zero; pickShape refuses such sizes beforehand.
    const float nx = 2 * x / static_cast<float>(width) - 1, ny = 1 - 2 * y / static_cast<float>(height);
    const float4x4 inverseProjection = projection.Inverse(), inverseView = view.Inverse();
    auto unproject = [&](float z) {
        const float4 p = float4{nx, ny, z, 1} * inverseProjection;
        return TransformPoint(p.xyz() / p.w, inverseView);
    };
    // The two points lie under the same cursor position on the far and near planes, so their
    // difference runs along the ray, away from the camera.
    return normalize(unproject(1) - unproject(glDepth ? -1.0f : 0.0f));
}

bool Controlls::rayIntersectsTriangle(float3 origin, float3 direction, float3 a, float3 b, float3 c,
                                      float& distance) {
    constexpr float kEpsilon = 1e-7f;
    const float3 e1 = b - a, e2 = c - a;
    const float3 p = cross(direction, e2);
    const float det = dot(e1, p);
    // A determinant near zero means that the ray runs parallel to the triangle or that the
    // triangle has no area. Taking the absolute value is what lets both windings through.
    if (std::fabs(det) < kEpsilon) return false;
    const float3 s = origin - a;
    const float u = dot(s, p) / det;
    if (u < 0 || u > 1) return false;
    const float3 q = cross(s, e1);
    const float v = dot(direction, q) / det;
    // u and v are the weights of b and c. As u is not negative here, u + v > 1 also covers v > 1.
    if (v < 0 || u + v > 1) return false;
    const float t = dot(e2, q) / det;
    // Drops hits behind the origin or at it. With a unit direction, t is a distance in world
    // units, so pickShape can compare it between shapes.
    if (t <= kEpsilon) return false;
    distance = t;
    return true;
}

int Controlls::getRaycastedShape(const float4x4& view, const std::vector<shapeProp>& scene,
                                 GLFWwindow* window) const {
    if (!window) return -1;
    int w = 0, h = 0;
    // The window size is used, not the framebuffer size, because GLFW reports the cursor in window
    // coordinates; the two can differ on high-density displays.
    glfwGetWindowSize(window, &w, &h);
    double x = 0, y = 0;
    glfwGetCursorPos(window, &x, &y);
    return pickShape(view, scene, static_cast<float>(x), static_cast<float>(y), w, h);
}

int Controlls::pickShape(const float4x4& view, const std::vector<shapeProp>& scene, float cursorX, float cursorY,
                         int width, int height) const {
    if (width <= 0 || height <= 0) return -1;
    // The ray starts at the member position while view comes from the caller, so view has to be
    // made from that same position, as ApplyInput does.
    const float3 origin = position;
    const float3 dir = screenPosToWorldRay(cursorX, cursorY, projection, view, width, height, glDepth);
    float best = std::numeric_limits<float>::max();
    int bestIndex = -1;
    for (size_t k = 0; k < scene.size(); ++k) {
        const shapeProp& s = scene[k];
        const size_t vertexCount = s.vert.size();
        if (vertexCount < 3) continue;
        const float3 r = s.rotation * kDegToRad;
        const float3 cr{std::cos(r.x), std::cos(r.y), std::cos(r.z)}, sr{std::sin(r.x), std::sin(r.y), std::sin(r.z)};
        // Keeps the nearest hit so far. The comparison is strict, so at equal distance the earlier
        // shape in the scene wins.
        auto test = [&](size_t i0, size_t i1, size_t i2) {
            float t = 0;
            if (rayIntersectsTriangle(origin, dir, ToWorld(s.vert[i0], s, cr, sr), ToWorld(s.vert[i1], s, cr, sr),
                                      ToWorld(s.vert[i2], s, cr, sr), t) &&
                t < best) {
                best = t;
                bestIndex = static_cast<int>(k);
            }
        };
        if (s.indices.size() >= 3) {
            // i is the last corner of a triple, so leftovers are ignored: 7 indices give triangles
            // at i = 2 and i = 5, and index 6 is not used.
            for (size_t i = 2; i < s.indices.size(); i += 3) {
                const uint32_t a = s.indices[i - 2], b = s.indices[i - 1], c = s.indices[i];
                // An index outside the vertex list skips its triangle; the rest of the shape can
                // still be hit.
                if (a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
                test(a, b, c);
            }
        } else {
            // With fewer than three indices, the vertices themselves are taken in consecutive
            // threes.
            for (size_t i = 2; i < vertexCount; i += 3) test(i - 2, i - 1, i);
        }
    }
    return bestIndex;
}

void Controlls::ProcessInput(GLFWwindow* window, float dt, std::vector<shapeProp>& scene, gui& panels, Gizmo& gizmo,
                             saveLoad& status, std::vector<std::string> sounds, std::vector<materialProp> materials) {
    if (!window) return;
    InputFrame in;
    auto key = [this](int k) { return inputQueue::KeyDown(input, k); };
    in.leftCtrl = key(GLFW_KEY_LEFT_CONTROL);
    in.escape = key(GLFW_KEY_ESCAPE);
    in.space = key(GLFW_KEY_SPACE);
    in.del = key(GLFW_KEY_DELETE);
    in.f1 = key(GLFW_KEY_F1);
    in.f2 = key(GLFW_KEY_F2);
    in.w = key(GLFW_KEY_W);
    in.a = key(GLFW_KEY_A);
    in.s = key(GLFW_KEY_S);
    in.d = key(GLFW_KEY_D);
    in.q = key(GLFW_KEY_Q);
    in.e = key(GLFW_KEY_E);
    in.key1 = key(GLFW_KEY_1);
    in.key2 = key(GLFW_KEY_2);
    in.key3 = key(GLFW_KEY_3);
    in.leftButton = inputQueue::ButtonDown(input, GLFW_MOUSE_BUTTON_LEFT);
    in.middleButton = inputQueue::ButtonDown(input, GLFW_MOUSE_BUTTON_MIDDLE);
    double x = input.pointerX, y = input.pointerY;
    // Until the first pointer event has been taken, the queue holds no position, so the window is
    // asked directly.
    if (!input.pointerKnown) glfwGetCursorPos(window, &x, &y);
    in.cursorX = static_cast<float>(x);
    in.cursorY = static_cast<float>(y);
    glfwGetWindowSize(window, &in.width, &in.height);
    const ImGuiIO& io = ImGui::GetIO();
    in.uiWantsMouse = io.WantCaptureMouse;
    in.uiWantsKeyboard = io.WantCaptureKeyboard;
    in.uiWantsText = io.WantTextInput;

    const CursorRequest request = ApplyInput(in, dt, scene, panels, gizmo, status, sounds, materials);
    // A disabled cursor is hidden and gives unbounded virtual positions, so turning the camera
    // does not stop at the window's edge.
    if (request == CursorRequest::Capture) glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_DISABLED);
    if (request == CursorRequest::Release) glfwSetInputMode(window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
}

CursorRequest Controlls::ApplyInput(const InputFrame& in, float dt, std::vector<shapeProp>& scene, gui& panels,
                                    Gizmo& gizmo, saveLoad& status, const std::vector<std::string>& sounds,
                                    const std::vector<materialProp>& materials) {
    CursorRequest request = CursorRequest::Keep;
    // The interface's wish for the mouse is ignored while the gizmo is in use. The result stays in
    // the member because scrollCallback reads it outside this function.
    uiCapturesMouse = panels.uiHovered || (in.uiWantsMouse && !gizmo.isUsing);
    uiCaptures = uiCapturesMouse || in.uiWantsKeyboard;
    ctrlDown = in.leftCtrl;

    if (Edge(shortcutArmed[kEscape], in.escape, true)) {
        if (panels.showContentWindow || panels.showLoadWindow || panels.showStartWindow) {
            panels.showContentWindow = panels.showLoadWindow = panels.showStartWindow = false;
            windowState::currentShape = -1;
        } else {
            panels.showStartWindow = true;
        }
    }

    // A minimised window can report a size of 0 by 0; the last projection is then kept and the
    // division by zero avoided.
    if (in.width > 0 && in.height > 0)
        projection = makeProjection(fov, static_cast<float>(in.width) / static_cast<float>(in.height), glDepth);
    // y is 0, so A and D never change the camera's height.
    right = normalize(float3{front.z, 0, -front.x});

    if (!uiCaptures && !gizmo.isUsing) {
        const float4x4 view = makeViewMatrix(position, front);
        // Tests the held state, not the press, so picking repeats while the button is down, and a
        // click on empty space sets the selection to -1.
        if (!panels.uiHovered && !in.uiWantsMouse && in.leftButton)
            windowState::currentShape = pickShape(view, scene, in.cursorX, in.cursorY, in.width, in.height);
    }

    // cursorFree is false from capture to release. Capture needs the pointer outside the
    // interface, but the release branch below has no such test, so the cursor comes back wherever
    // the button is let go.
    if (in.middleButton && cursorFree) {
        if (!uiCaptures) {
            lastX = in.cursorX;
            lastY = in.cursorY;
            firstMouse = true;
            request = CursorRequest::Capture;
            cursorFree = false;
        }
    } else if (in.middleButton) {
        // The first frame after capture just records the position; a jump caused by the change of
        // cursor mode would otherwise turn the camera.
        if (firstMouse) {
            lastX = in.cursorX;
            lastY = in.cursorY;
            firstMouse = false;
        } else {
            // Moving 50 units right at sensitivity 0.1 gives dx = 5 and takes yaw from 90 to 85.
            // The y difference is reversed so that moving up raises the pitch.
            const float dx = (in.cursorX - lastX) * sensitivity, dy = (lastY - in.cursorY) * sensitivity;
            lastX = in.cursorX;
            lastY = in.cursorY;
            yaw -= dx;
            pitch = std::fmax(-89.0f, std::fmin(89.0f, pitch + dy));
            const float yr = yaw * kDegToRad, pr = pitch * kDegToRad;
            front = normalize(float3{std::cos(yr) * std::cos(pr), std::sin(pr), std::sin(yr) * std::cos(pr)});
        }
    } else if (!cursorFree) {
        request = CursorRequest::Release;
        cursorFree = true;
        firstMouse = true;
    }

    if (!uiCaptures) {
        const float step = speed * dt;
        if (in.w) position += front * step;
        // S and D do not move the camera while Ctrl is down, as they then belong to save and
        // duplicate.
        if (in.s && !ctrlDown) position -= front * step;
        if (in.a) position -= right * step;
        if (in.q) position.y -= step;
        if (in.e) position.y += step;
        if (in.d && !ctrlDown) position += right * step;
    }

    if (!in.uiWantsText) {
        if (in.del && ValidSelection(scene)) {
            scene.erase(scene.begin() + windowState::currentShape);
            // The following shapes have moved down by one, so the old index would name another
            // shape. Clearing it also stops a held Delete from removing one shape per frame.
            windowState::currentShape = -1;
            windowState::changes = true;
        }
        if (in.key1) gizmoMode = 0;
        if (in.key2) gizmoMode = 1;
        if (in.key3) gizmoMode = 2;
    }
    if (Edge(shortcutArmed[kCtrlSpace], in.space, ctrlDown)) panels.showContentWindow = !panels.showContentWindow;
    if (Edge(shortcutArmed[kCtrlD], in.d, ctrlDown && ValidSelection(scene))) {
        // The selection stays on the source, so pressing Ctrl+D again copies the same shape and
        // not the copy.
        shapeProp copy = scene[static_cast<size_t>(windowState::currentShape)];
        copy.name += "_copy";
        scene.push_back(std::move(copy));
        windowState::changes = true;
    }
    if (Edge(shortcutArmed[kCtrlS], in.s, ctrlDown)) panels.saveProject(status, scene, materials, sounds);
    if (Edge(shortcutArmed[kF1], in.f1, true)) panels.uiVisible = !panels.uiVisible;
    // F1 is handled just before, so an interface hidden in this frame already counts.
    if (Edge(shortcutArmed[kF2], in.f2, !panels.uiVisible)) positionBox::Show(position, yaw, pitch);
    return request;
}

void Controlls::scrollCallback(GLFWwindow* window, double, double yOffset) {
    if (!window) return;
    auto* self = static_cast<Controlls*>(glfwGetWindowUserPointer(window));
    if (!self || self->uiCapturesMouse) return;
    // Not scaled by dt, since the wheel reports steps and not a duration: one step at speed 2.5
    // moves 2.5 units.
    self->position += self->front * (static_cast<float>(yOffset) * self->speed);
}

void Controlls::keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods) {
    if (auto* self = static_cast<Controlls*>(glfwGetWindowUserPointer(window)))
        self->input.pending.push_back({inputQueue::Source::Key, key, scancode, action, mods});
}

void Controlls::mouseButtonCallback(GLFWwindow* window, int button, int action, int mods) {
    if (auto* self = static_cast<Controlls*>(glfwGetWindowUserPointer(window)))
        self->input.pending.push_back({inputQueue::Source::Button, button, 0, action, mods});
}

void Controlls::cursorPosCallback(GLFWwindow* window, double x, double y) {
    if (auto* self = static_cast<Controlls*>(glfwGetWindowUserPointer(window)))
        self->input.pending.push_back({inputQueue::Source::Pointer, 0, 0, 0, 0, x, y});
}

void Controlls::charCallback(GLFWwindow* window, unsigned int codepoint) {
    if (auto* self = static_cast<Controlls*>(glfwGetWindowUserPointer(window)))
        self->input.pending.push_back({inputQueue::Source::Character, static_cast<int>(codepoint), 0, 0, 0});
}

void Controlls::installInputCallbacks(GLFWwindow* window) {
    // GLFW returns the callback it replaces, which is kept for forwarding. The interface's
    // callbacks must be in place before this runs, and it must run once: a second call would store
    // these queueing callbacks as the forward targets.
    forwardKey = glfwSetKeyCallback(window, keyCallback);
    forwardButton = glfwSetMouseButtonCallback(window, mouseButtonCallback);
    forwardChar = glfwSetCharCallback(window, charCallback);
    forwardPointer = glfwSetCursorPosCallback(window, cursorPosCallback);
}

void Controlls::showPointerToInterface() const {
    ImGuiIO& io = ImGui::GetIO();
    // ImGui marks an absent mouse with an invalid position, which is left as it is.
    if (input.pointerKnown && ImGui::IsMousePosValid(&io.MousePos))
        io.MousePos = ImVec2(static_cast<float>(input.pointerX), static_cast<float>(input.pointerY));
}

void Controlls::takeInput(GLFWwindow* window) {
    // An event goes to the interface in the same frame in which its state change becomes visible
    // here, so both see one order of events.
    inputQueue::Drain(input, [this, window](const inputQueue::Event& e) {
        if (e.source == inputQueue::Source::Key && forwardKey) forwardKey(window, e.code, e.scancode, e.action, e.mods);
        if (e.source == inputQueue::Source::Button && forwardButton) forwardButton(window, e.code, e.action, e.mods);
        if (e.source == inputQueue::Source::Character && forwardChar)
            forwardChar(window, static_cast<unsigned int>(e.code));
        if (e.source == inputQueue::Source::Pointer && forwardPointer) forwardPointer(window, e.x, e.y);
    });
}
