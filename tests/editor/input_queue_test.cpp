/*
 * Feeds hand-built keyboard, mouse, character and pointer events into an input queue and checks
 * what each drained frame shows. One Drain call stands for one frame: it takes events from the
 * front of pending, hands them to an optional callback, and leaves the rest for later calls. A
 * second change of the same key or button waits for the next frame, and everything behind it waits
 * too, so a quick tap is still seen as down once and order is kept. The first test runs a table
 * through Frames, while the others call Drain directly to follow the pointer and the callback.
 */
#include "editor/input_queue.h"

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using inputQueue::Event;
using inputQueue::Source;

// The scancode is kept different from the key code, so Same notices if the two are swapped on the
// way through.
Event Key(int key, int action) { return {Source::Key, key, key + 100, action, 0}; }
Event Button(int button, int action) { return {Source::Button, button, 0, action, 0}; }
Event Char(unsigned int codepoint) { return {Source::Character, static_cast<int>(codepoint), 0, 0, 0}; }

constexpr int kDown = GLFW_PRESS, kUp = GLFW_RELEASE, kRepeat = GLFW_REPEAT;

// Runs the frames: before frame i the events of arrivals[i] come in (then frames go on until the
// queue is empty). Returns one letter a frame per watched key or button ("1" down, "0" up),
// frames apart by spaces, and every forwarded event in the order it went out.
struct FrameRun {
    std::string states;
    std::vector<Event> forwarded;
};

// Of a watched event only the source and code are read, which is why the tables give it action 0.
FrameRun Frames(const std::vector<std::vector<Event>>& arrivals, const std::vector<Event>& watched) {
    inputQueue::Queue queue;
    FrameRun run;
    // Ends only if Drain keeps shortening a non-empty queue; a Drain that took nothing would loop
    // here forever.
    for (size_t frame = 0; frame < arrivals.size() || !queue.pending.empty(); ++frame) {
        // New events go behind those held back from earlier frames, or the order of arrival would
        // be lost.
        if (frame < arrivals.size())
            queue.pending.insert(queue.pending.end(), arrivals[frame].begin(), arrivals[frame].end());
        inputQueue::Drain(queue, [&run](const Event& e) { run.forwarded.push_back(e); });
        // Relies on at least one watched entry: with none, states stays empty and the frames can't
        // be counted.
        if (!run.states.empty()) run.states += ' ';
        for (const Event& w : watched)
            run.states += (w.source == Source::Key ? inputQueue::KeyDown(queue, w.code)
                                                   : inputQueue::ButtonDown(queue, w.code))
                              ? '1'
                              : '0';
    }
    return run;
}

// Pointer coordinates are not compared, so this suits only events without a position, as in the
// table below.
bool Same(const Event& a, const Event& b) {
    return a.source == b.source && a.code == b.code && a.scancode == b.scancode && a.action == b.action &&
           a.mods == b.mods;
}

// Ctrl+S shows the rule: both presses are first changes of different keys, so frame one reads
// "11". The release of S is its second change and waits, holding the Ctrl release behind it; frame
// two takes both and reads "00".
TEST(InputQueue, EveryPressAndReleaseLastsAFrame) {
    const int esc = GLFW_KEY_ESCAPE, ctrl = GLFW_KEY_LEFT_CONTROL, s = GLFW_KEY_S, w = GLFW_KEY_W;
    const int left = GLFW_MOUSE_BUTTON_LEFT;
    const struct {
        const char* what;
        // One inner list per frame; an empty one is a frame in which nothing arrives.
        std::vector<std::vector<Event>> arrivals;
        std::vector<Event> watched;
        // Also fixes the number of frames, since each adds one group.
        const char* states;
    } cases[] = {
        {"a tap inside one frame", {{Key(esc, kDown), Key(esc, kUp)}}, {Key(esc, 0)}, "1 0"},
        {"a key held over frames", {{Key(w, kDown)}, {}, {Key(w, kRepeat), Key(w, kRepeat)}, {Key(w, kUp)}},
         {Key(w, 0)}, "1 1 1 0"},
        {"press, release, press in one frame", {{Key(esc, kDown), Key(esc, kUp), Key(esc, kDown)}}, {Key(esc, 0)},
         "1 0 1"},
        {"two taps in one frame", {{Key(esc, kDown), Key(esc, kUp), Key(esc, kDown), Key(esc, kUp)}},
         {Key(esc, 0)}, "1 0 1 0"},
        {"Ctrl+S tapped in one frame", {{Key(ctrl, kDown), Key(s, kDown), Key(s, kUp), Key(ctrl, kUp)}},
         {Key(ctrl, 0), Key(s, 0)}, "11 00"},
        {"a release waits behind the second change of another key",
         {{Key(s, kDown), Key(s, kUp), Key(ctrl, kUp)}, {}}, {Key(s, 0), Key(ctrl, 0)}, "10 00"},
        {"a click inside one frame", {{Button(left, kDown), Button(left, kUp)}}, {Button(left, 0)}, "1 0"},
        {"a key and a button of the same number are apart",
         {{Key(left, kDown), Button(left, kDown), Button(left, kUp)}}, {Key(left, 0), Button(left, 0)}, "11 10"},
        {"a press of a key already down changes nothing", {{Key(w, kDown)}, {Key(w, kDown), Key(w, kUp)}},
         {Key(w, 0)}, "1 0"},
        {"an unknown key is passed on and never down", {{Key(GLFW_KEY_UNKNOWN, kDown), Key(GLFW_KEY_UNKNOWN, kUp)}},
         {Key(GLFW_KEY_UNKNOWN, 0)}, "0"},
        {"nothing arriving leaves everything up", {{}}, {Key(esc, 0), Button(left, 0)}, "00"},
        {"typed characters keep their place among the keys",
         {{Key(GLFW_KEY_HOME, kDown), Key(GLFW_KEY_HOME, kUp), Char('3'), Char('1'), Key(esc, kDown)}},
         {Key(GLFW_KEY_HOME, 0), Key(esc, 0)}, "10 01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameRun run = Frames(c.arrivals, c.watched);
        EXPECT_EQ(run.states, c.states);
        // Every event goes on once, in the order it came.
        std::vector<Event> all;
        for (const auto& frame : c.arrivals) all.insert(all.end(), frame.begin(), frame.end());
        // Must stop the test on a mismatch, because the loop below indexes forwarded by the
        // positions of all.
        ASSERT_EQ(run.forwarded.size(), all.size());
        for (size_t i = 0; i < all.size(); ++i) EXPECT_TRUE(Same(run.forwarded[i], all[i])) << "event " << i;
    }
}

// Moves ahead of a button change are taken along with it, but a move after the change waits for
// the next frame, so the button state is read at the position where it changed.
TEST(InputQueue, PressesAndReleasesAreSeenWhereThePointerWas) {
    inputQueue::Queue queue;
    auto pointer = [](double x, double y) { return Event{Source::Pointer, 0, 0, 0, 0, x, y}; };
    const int left = GLFW_MOUSE_BUTTON_LEFT;
    // Moved, clicked and moved on, all inside one frame; then dragged with the button held.
    queue.pending = {pointer(1, 2), pointer(10, 20), Button(left, kDown), pointer(30, 40), Button(left, kUp),
                     pointer(50, 60)};
    std::vector<std::string> frames;
    while (!queue.pending.empty()) {
        inputQueue::Drain(queue, nullptr);
        // The coordinates are whole numbers, so the cast to int loses nothing.
        frames.push_back(std::to_string(int(queue.pointerX)) + "," + std::to_string(int(queue.pointerY)) +
                         (inputQueue::ButtonDown(queue, left) ? " down" : " up"));
    }
    // The release at 30,40 shares a frame with the move before it, and the move to 50,60 then
    // needs a third frame.
    EXPECT_EQ(frames, (std::vector<std::string>{"10,20 down", "30,40 up", "50,60 up"}));
    EXPECT_TRUE(queue.pointerKnown);
    // The queue keeps its state: the button is up and the pointer at 50,60 when this press
    // arrives.
    queue.pending = {Button(left, kDown), pointer(70, 80), pointer(90, 100)};
    inputQueue::Drain(queue, nullptr);
    // The press came first, so both moves are still pending and the old position holds.
    EXPECT_EQ(queue.pointerX, 50);
    inputQueue::Drain(queue, nullptr);
    EXPECT_EQ(queue.pointerX, 90);  // every move of one frame at once
    EXPECT_TRUE(inputQueue::ButtonDown(queue, left));
}

TEST(InputQueue, ATapIsForwardedOverTwoFrames) {
    inputQueue::Queue queue;
    EXPECT_FALSE(queue.pointerKnown);
    queue.pending = {Key(GLFW_KEY_ENTER, kDown), Key(GLFW_KEY_ENTER, kUp)};
    std::vector<int> actions;
    inputQueue::Drain(queue, [&actions](const Event& e) { actions.push_back(e.action); });
    EXPECT_EQ(actions, std::vector<int>{kDown});
    inputQueue::Drain(queue, [&actions](const Event& e) { actions.push_back(e.action); });
    // The list carries over from the first call, so this also shows that the press was not
    // forwarded twice.
    EXPECT_EQ(actions, (std::vector<int>{kDown, kUp}));
    EXPECT_TRUE(queue.pending.empty());
    inputQueue::Drain(queue, nullptr);  // nothing to forward to: still fine
    EXPECT_FALSE(inputQueue::KeyDown(queue, GLFW_KEY_ENTER));
    // Codes outside the range of GLFW's keys and buttons, negative ones included, read as up.
    EXPECT_FALSE(inputQueue::KeyDown(queue, 100000));
    EXPECT_FALSE(inputQueue::ButtonDown(queue, -3));
}

}  // namespace
