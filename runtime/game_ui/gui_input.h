// Pointer events of the window, queued while events are polled and handed over afterwards.
#pragma once

#include <vector>

struct GLFWwindow;

namespace gui_input {

struct PointerEvent {
    enum class Kind { Move, Press, Release } kind;
    double x = 0, y = 0;  // window coordinates of the cursor
    int button = 0;        // 0 left, 1 right, 2 middle
};

// Installs the cursor and mouse-button callbacks, calling on to those installed before.
void Install(GLFWwindow* window);
void Uninstall(GLFWwindow* window);
// The events since the last call, oldest first.
std::vector<PointerEvent> Take();

}  // namespace gui_input
