/*
 * Collects the window's pointer events in one queue between two calls of Take. The GLFW callbacks
 * pass each event to the callback they replaced, then append their own record. Install saves those
 * earlier callbacks and Uninstall puts them back.
 */
#include "runtime/game_ui/gui_input.h"

#include <GLFW/glfw3.h>

namespace gui_input {

namespace {

std::vector<PointerEvent> g_events;
GLFWcursorposfun g_previousCursor = nullptr;
GLFWmousebuttonfun g_previousButton = nullptr;
bool g_installed = false;

void OnCursor(GLFWwindow* window, double x, double y) {
    if (g_previousCursor) g_previousCursor(window, x, y);
    g_events.push_back(PointerEvent{PointerEvent::Kind::Move, x, y, 0});
}

void OnButton(GLFWwindow* window, int button, int action, int mods) {
    if (g_previousButton) g_previousButton(window, button, action, mods);
    const int mapped = button == GLFW_MOUSE_BUTTON_LEFT ? 0 : button == GLFW_MOUSE_BUTTON_RIGHT ? 1 : 2;
    if (action != GLFW_PRESS && action != GLFW_RELEASE) return;
    double x = 0, y = 0;
    // GLFW hands a button callback no position, so it is asked for here.
    glfwGetCursorPos(window, &x, &y);
    g_events.push_back(
        PointerEvent{action == GLFW_PRESS ? PointerEvent::Kind::Press : PointerEvent::Kind::Release, x, y, mapped});
}

}  // namespace

void Install(GLFWwindow* window) {
    // A second Install would save OnCursor as its own predecessor, and the callback would then
    // call itself without end.
    if (g_installed || !window) return;
    g_previousCursor = glfwSetCursorPosCallback(window, OnCursor);
    g_previousButton = glfwSetMouseButtonCallback(window, OnButton);
    g_installed = true;
}

void Uninstall(GLFWwindow* window) {
    if (!g_installed || !window) return;
    glfwSetCursorPosCallback(window, g_previousCursor);
    glfwSetMouseButtonCallback(window, g_previousButton);
    g_previousCursor = nullptr;
    g_previousButton = nullptr;
    g_events.clear();
    g_installed = false;
}

std::vector<PointerEvent> Take() {
    // The swap leaves the queue empty for the next poll and copies no events.
    std::vector<PointerEvent> events;
    events.swap(g_events);
    return events;
}

}  // namespace gui_input
