#include "editor/controls.h"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cmath>

#include "editor/gui.h"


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
    const float yScale = 1.0f / std::tan(fovDegrees * 0.017453292f / 2.0f);
    const float xScale = yScale / aspect;
    float4x4 p;
    p[0][0] = xScale;
    p[1][1] = yScale;
    p[2][3] = 1;
    if (glDepth) {
        p[2][2] = (f + n) / (f - n);
        p[3][2] = -2 * f * n / (f - n);
    } else {
        p[2][2] = f / (f - n);
        p[3][2] = -n * f / (f - n);
    }
    return p;
}

// Esc and Ctrl+Space: the start menu and the Content window, once per key press.
static void MenuShortcuts(GLFWwindow* window, Controlls& controls, gui& panels) {
    const bool esc = glfwGetKey(window, GLFW_KEY_ESCAPE) == GLFW_PRESS;
    if (esc && controls.shortcutArmed[1]) {
        if (panels.showContentWindow || panels.showLoadWindow || panels.showStartWindow) {
            panels.showContentWindow = panels.showLoadWindow = panels.showStartWindow = false;
            windowState::currentShape = -1;
        } else {
            panels.showStartWindow = true;
        }
        controls.shortcutArmed[1] = false;
    } else if (!esc) {
        controls.shortcutArmed[1] = true;
    }
    const bool space = glfwGetKey(window, GLFW_KEY_SPACE) == GLFW_PRESS;
    if (space && controls.shortcutArmed[0] && glfwGetKey(window, GLFW_KEY_LEFT_CONTROL) == GLFW_PRESS) {
        panels.showContentWindow = !panels.showContentWindow;
        controls.shortcutArmed[0] = false;
    } else if (!space) {
        controls.shortcutArmed[0] = true;
    }
}

void Controlls::ProcessInput(GLFWwindow* window, float, std::vector<shapeProp>&, gui& panels, Gizmo&, saveLoad&,
                             std::vector<std::string>, std::vector<materialProp>) {
    if (!window) return;
    MenuShortcuts(window, *this, panels);
    int w = 0, h = 0;
    glfwGetWindowSize(window, &w, &h);
    if (w > 0 && h > 0) projection = makeProjection(fov, static_cast<float>(w) / static_cast<float>(h), glDepth);
    const ImGuiIO& io = ImGui::GetIO();
    uiCapturesMouse = io.WantCaptureMouse;
    uiCaptures = io.WantCaptureMouse || io.WantCaptureKeyboard;
}

void Controlls::scrollCallback(GLFWwindow* window, double, double yOffset) {
    auto* self = static_cast<Controlls*>(glfwGetWindowUserPointer(window));
    if (!self || ImGui::GetIO().WantCaptureMouse) return;
    self->position += self->front * (static_cast<float>(yOffset) * self->speed);
}
