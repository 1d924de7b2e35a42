// Host functions on keyboard, mouse and cursor, and the frame loop's cursor mode.
#include <GLFW/glfw3.h>

#include "runtime/host/host_context.h"
#include "runtime/host/host_functions.h"

namespace KXAPIHost {

bool IsKeyDown(void* ctx, int key) {
    const Context* c = static_cast<Context*>(ctx);
    if (!c || !c->window) return false;
    // GLFW reports codes outside its key range as an error; they read as not pressed.
    if (key < GLFW_KEY_SPACE || key > GLFW_KEY_LAST) return false;
    return glfwGetKey(c->window, key) == GLFW_PRESS;
}

bool GetMousePos(void* ctx, double* out) {
    const Context* c = static_cast<Context*>(ctx);
    if (!c || !c->camera || !out || !c->window) return false;
    if (glfwGetWindowAttrib(c->window, GLFW_FOCUSED) == 0) return false;
    glfwGetCursorPos(c->window, &out[0], &out[1]);
    return true;
}

bool SwitchCursor(void* ctx, bool locked) {
    Context* c = static_cast<Context*>(ctx);
    if (!c || !c->camera || !c->window) return false;
    c->cursorLocked = locked;
    return true;
}

void ApplyCursorMode(const Context& ctx) {
    if (!ctx.window || glfwGetWindowAttrib(ctx.window, GLFW_FOCUSED) == 0) return;
    glfwSetInputMode(ctx.window, GLFW_CURSOR, ctx.cursorLocked ? GLFW_CURSOR_DISABLED : GLFW_CURSOR_NORMAL);
}

void ReleaseCursor(const Context& ctx) {
    if (ctx.window) glfwSetInputMode(ctx.window, GLFW_CURSOR, GLFW_CURSOR_NORMAL);
}

}  // namespace KXAPIHost
