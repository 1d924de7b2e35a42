// The editor's camera and input state (global instance c): fly camera, shortcuts and picking.
#pragma once

#include <string>
#include <vector>

#include "core/scene/math.h"
#include "core/scene/scene.h"
#include "editor/input_queue.h"

struct GLFWwindow;
class gui;
class Gizmo;
class saveLoad;

// One frame of keyboard and mouse state as read from the window and the interface.
struct InputFrame {
    bool leftCtrl = false, escape = false, space = false, del = false, f1 = false, f2 = false;
    bool w = false, a = false, s = false, d = false, q = false, e = false;
    bool key1 = false, key2 = false, key3 = false;
    bool leftButton = false, middleButton = false;
    float cursorX = 0, cursorY = 0;
    int width = 0, height = 0;  // window size in window coordinates
    bool uiWantsMouse = false, uiWantsKeyboard = false;
    bool uiWantsText = false;  // a text field has the keyboard: Delete and 1, 2, 3 are its keys
};

// What the input asks of the window's cursor.
enum class CursorRequest { Keep, Capture, Release };

class Controlls {
public:
    bool ctrlDown = false;
    // Latches of the edge-triggered shortcuts, in this order.
    enum Latch { kCtrlSpace, kEscape, kCtrlD, kCtrlS, kF1, kF2 };
    bool shortcutArmed[6] = {true, true, true, true, true, true};
    float lastX = 400;
    float lastY = 300;
    float sensitivity = 0.1f;
    float speed = 2.5f;
    bool cursorFree = true;
    bool firstMouse = true;
    bool glDepth = false;  // clip-space depth -1..1
    float yaw = 90;
    float pitch = 0;
    float fov = 45;
    float3 position{0, 0, -5};
    float3 front{0, 0, 1};
    float3 right{1, 0, 0};
    float4x4 projection = float4x4::Identity();
    int gizmoMode = 0;  // 0 move, 1 rotate, 2 scale
    bool uiCaptures = true;
    bool uiCapturesMouse = false;
    // Keys and mouse buttons as the frames see them: every press and release lasts at least one
    // frame, so a tap shorter than a frame still acts.
    inputQueue::Queue input;

    // Per-frame input handling after the panels were drawn; nothing without a window.
    void ProcessInput(GLFWwindow* window, float dt, std::vector<shapeProp>& scene, gui& panels, Gizmo& gizmo,
                      saveLoad& status, std::vector<std::string> sounds, std::vector<materialProp> materials);
    // The handling of one frame's input, without a window: ProcessInput reads the frame and
    // applies the returned cursor request.
    CursorRequest ApplyInput(const InputFrame& in, float dt, std::vector<shapeProp>& scene, gui& panels,
                             Gizmo& gizmo, saveLoad& status, const std::vector<std::string>& sounds,
                             const std::vector<materialProp>& materials);
    // GLFW scroll callback; finds the Controlls object through the window's user pointer.
    static void scrollCallback(GLFWwindow* window, double xOffset, double yOffset);
    // GLFW key, mouse-button, character and cursor-position callbacks: queue the event for the
    // frames (Controlls found as above).
    static void keyCallback(GLFWwindow* window, int key, int scancode, int action, int mods);
    static void mouseButtonCallback(GLFWwindow* window, int button, int action, int mods);
    static void charCallback(GLFWwindow* window, unsigned int codepoint);
    static void cursorPosCallback(GLFWwindow* window, double x, double y);
    // Installs the four callbacks in front of the ones already there (the interface's), which
    // then get each event when a frame takes it.
    void installInputCallbacks(GLFWwindow* window);
    // Hands the frame its keys and buttons; called right after the window's events are polled.
    void takeInput(GLFWwindow* window);
    // Gives the interface the pointer position of the frame's events (it reads the window's own
    // position otherwise); called after the interface's platform frame begins.
    void showPointerToInterface() const;

    static float4x4 makeViewMatrix(float3 eye, float3 front);
    // Perspective with near 0.1 and far 100 for a vertical field of view in degrees.
    static float4x4 makeProjection(float fovDegrees, float aspect, bool glDepth);
    // Unit world-space direction of the ray through a cursor position.
    static float3 screenPosToWorldRay(float x, float y, const float4x4& projection, const float4x4& view, int width,
                                      int height, bool glDepth);
    // Möller-Trumbore, either winding; distance is set on a hit.
    static bool rayIntersectsTriangle(float3 origin, float3 direction, float3 a, float3 b, float3 c,
                                      float& distance);
    // Index of the nearest shape under the cursor, or -1.
    int getRaycastedShape(const float4x4& view, const std::vector<shapeProp>& scene, GLFWwindow* window) const;
    // The same for a cursor position and window size.
    int pickShape(const float4x4& view, const std::vector<shapeProp>& scene, float cursorX, float cursorY, int width,
                  int height) const;

private:
    void (*forwardKey)(GLFWwindow*, int, int, int, int) = nullptr;
    void (*forwardButton)(GLFWwindow*, int, int, int) = nullptr;
    void (*forwardChar)(GLFWwindow*, unsigned int) = nullptr;
    void (*forwardPointer)(GLFWwindow*, double, double) = nullptr;
};

extern Controlls c;
