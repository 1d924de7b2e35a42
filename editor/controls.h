// The editor's camera and input state (global instance c): fly camera, shortcuts and picking.
#pragma once

#include <string>
#include <vector>

#include "core/math.h"
#include "core/scene.h"

struct GLFWwindow;
class gui;
class Gizmo;
class saveLoad;

class Controlls {
public:
    bool ctrlDown = false;
    // Latches of the edge-triggered shortcuts: Ctrl+Space, Esc, Ctrl+D, Ctrl+S, F1, F2.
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

    // Per-frame input handling after the panels were drawn; nothing without a window.
    void ProcessInput(GLFWwindow* window, float dt, std::vector<shapeProp>& scene, gui& panels, Gizmo& gizmo,
                      saveLoad& status, std::vector<std::string> sounds, std::vector<materialProp> materials);
    // GLFW scroll callback; finds the Controlls object through the window's user pointer.
    static void scrollCallback(GLFWwindow* window, double xOffset, double yOffset);

    static float4x4 makeViewMatrix(float3 eye, float3 front);
    // Perspective with near 0.1 and far 100 for a vertical field of view in degrees.
    static float4x4 makeProjection(float fovDegrees, float aspect, bool glDepth);
};

extern Controlls c;
