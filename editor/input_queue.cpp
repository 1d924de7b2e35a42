/*
 * Replays queued window events into the key, button and pointer states of one frame. Drain leaves
 * the first event that has to wait at the front of the queue, so the next call resumes there.
 */
#include "editor/input_queue.h"

#include <GLFW/glfw3.h>

namespace inputQueue {

namespace {

static_assert(GLFW_KEY_LAST < 512 && GLFW_MOUSE_BUTTON_LAST < 512);

// GLFW reports unknown keys as -1; such events are still forwarded but have no bit.
bool Tracked(int code) { return code >= 0 && static_cast<size_t>(code) < States().size(); }

}  // namespace

void Drain(Queue& queue, const std::function<void(const Event&)>& forward) {
    // Empty at each call: a press and release of one key queued together take two calls, one for
    // each change.
    States changedKeys, changedButtons;
    while (!queue.pending.empty()) {
        const Event event = queue.pending.front();
        if (event.source == Source::Pointer) {
            if (changedButtons.any()) return;  // a press or release is seen where it happened
            queue.pointerKnown = true;
            queue.pointerX = event.x;
            queue.pointerY = event.y;
        } else if (event.source != Source::Character && event.action != GLFW_REPEAT && Tracked(event.code)) {
            const bool isKey = event.source == Source::Key;
            States& down = isKey ? queue.keys : queue.buttons;
            States& changed = isKey ? changedKeys : changedButtons;
            const size_t code = static_cast<size_t>(event.code);
            const bool pressed = event.action == GLFW_PRESS;
            if (down[code] != pressed) {
                if (changed[code]) return;  // its second change belongs to the next frame
                down[code] = pressed;
                changed[code] = true;
            }
        }
        // Removed before forwarding; event is a copy, so it stays valid if the callback adds to
        // the queue.
        queue.pending.pop_front();
        if (forward) forward(event);
    }
}

bool KeyDown(const Queue& queue, int key) { return Tracked(key) && queue.keys[static_cast<size_t>(key)]; }

bool ButtonDown(const Queue& queue, int button) {
    return Tracked(button) && queue.buttons[static_cast<size_t>(button)];
}

}  // namespace inputQueue
