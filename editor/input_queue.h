// Key, mouse-button, pointer and text events in the order the window reports them, handed to the
// frames so that every press is seen down for at least one frame and every release up for one, however
// short the tap, and each at the pointer position where it happened. Typed characters keep their place
// among the keys (a Home, then "31", edits a field in that order).
#pragma once

#include <bitset>
#include <deque>
#include <functional>

namespace inputQueue {

enum class Source { Key, Button, Character, Pointer };

struct Event {
    Source source = Source::Key;
    int code = 0;      // GLFW key or mouse-button number, or the character's code point
    int scancode = 0;  // keys only
    int action = 0;    // GLFW_PRESS, GLFW_RELEASE or GLFW_REPEAT; characters and the pointer none
    int mods = 0;
    double x = 0, y = 0;  // the pointer's position in window coordinates
};

// One bit for every GLFW key or mouse-button number.
using States = std::bitset<512>;

struct Queue {
    std::deque<Event> pending;
    // As the current frame sees them.
    States keys;
    States buttons;
    bool pointerKnown = false;  // a pointer event has been taken
    double pointerX = 0, pointerY = 0;
};

// Starts a frame: takes the pending events in order up to the first one that would change a key or a
// button for the second time, or move the pointer after a button changed; applies them to the frame's
// states and hands each to forward. The rest waits for the next frame.
void Drain(Queue& queue, const std::function<void(const Event&)>& forward);

bool KeyDown(const Queue& queue, int key);
bool ButtonDown(const Queue& queue, int button);

}  // namespace inputQueue
