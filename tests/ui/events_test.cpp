// Clicks made from pointer input, their way up the element tree, and listener bookkeeping.
#include <functional>
#include <vector>

#include "ui_fixture.h"

namespace uitest {
namespace {

// Feeds pointer moves and button presses to the context and checks which listeners hear a click,
// in which order and with which target. Each Recorder appends a line made of its own name, the
// event type and the target's id to a log shared by the test, so go:click:icon means that the
// listener called go heard a click whose target was icon. A Recorder's then hook runs inside the
// dispatch, which lets tests change listeners or elements midway.
struct Recorder : ui::EventListener {
    std::string name;
    // Not owned; set it before the first event arrives.
    std::vector<std::string>* log = nullptr;
    std::function<void()> then;
    void ProcessEvent(ui::Event& event) override {
        log->push_back(name + ":" + event.type + ":" + event.target->GetId());
        if (then) then();
    }
};

// #go covers x 0 to 100 and y 0 to 40, with #icon in its top left 20 x 20; #other lies right
// below. The click positions in the tests rely on this.
constexpr const char* kButtons = R"(<rml><head><style>
  div { height: 40px; width: 100px; }
  #go { background-color: #808080; }
  #icon { display: block; width: 20px; height: 20px; background-color: #ffffff; }
</style></head><body>
  <div id="go"><span id="icon"></span></div>
  <div id="other"></div>
</body></rml>)";

class Events : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so it is checked
        // before the context is used.
        if (IsSkipped() || HasFatalFailure()) return;
        document = Load(kButtons);
        ASSERT_NE(document, nullptr);
        Frame();
        go.name = "go";
        go.log = &log;
        document->GetElementById("go").AddEventListener("click", &go);
    }
    // The button calls carry no position, so the pointer is moved before each of them. A frame
    // must have laid out the document first.
    void Click(int pressX, int pressY, int releaseX, int releaseY, int button = 0) {
        context->ProcessMouseMove(pressX, pressY);
        context->ProcessMouseButtonDown(button);
        context->ProcessMouseMove(releaseX, releaseY);
        context->ProcessMouseButtonUp(button);
    }
    ui::Document* document = nullptr;
    std::vector<std::string> log;
    Recorder go;
};

TEST_F(Events, ClicksReachTheBoundElementOnlyFromInside) {
    struct Case {
        const char* what;
        int pressX, pressY, releaseX, releaseY, button;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"on the element", 60, 20, 60, 20, 0, {"go:click:go"}},
        {"on a child, bubbling up", 10, 10, 10, 10, 0, {"go:click:icon"}},
        {"moved within the element", 60, 20, 80, 30, 0, {"go:click:go"}},
        {"on another element", 60, 60, 60, 60, 0, {}},
        {"outside every element", 300, 200, 300, 200, 0, {}},
        {"pressed inside, released outside", 60, 20, 60, 60, 0, {}},
        {"right button", 60, 20, 60, 20, 1, {}},
        {"outside the surface", -5, 20, -5, 20, 0, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        Click(c.pressX, c.pressY, c.releaseX, c.releaseY, c.button);
        EXPECT_EQ(log, c.expected) << c.what;
    }
}

TEST_F(Events, CaptureRunsRootFirstThenBubblingFromTheTarget) {
    Recorder bodyCapture, bodyBubble, icon;
    bodyCapture.name = "body-capture", bodyBubble.name = "body", icon.name = "icon";
    bodyCapture.log = bodyBubble.log = icon.log = &log;
    ui::Element root = document->GetElementById("go").GetParentNode();
    ASSERT_EQ(root.GetTagName(), "body");
    root.AddEventListener("click", &bodyCapture, true);
    root.AddEventListener("click", &bodyBubble);
    document->GetElementById("icon").AddEventListener("click", &icon);
    Click(10, 10, 10, 10);
    // The target stays icon in all lines, while the listener changes on the way down and up.
    EXPECT_EQ(log, (std::vector<std::string>{"body-capture:click:icon", "icon:click:icon", "go:click:icon",
                                             "body:click:icon"}));
}

TEST_F(Events, TwoListenersTwoCallsAndRemovedListenersAreSilent) {
    Recorder second;
    // Shares the name of the first listener, so two equal lines stand for two calls.
    second.name = "go";
    second.log = &log;
    ui::Element element = document->GetElementById("go");
    element.AddEventListener("click", &second);
    Click(60, 20, 60, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"go:click:go", "go:click:go"}));

    log.clear();
    element.RemoveEventListener("click", &second);
    element.RemoveEventListener("click", &go, true);  // not added for capture: nothing to remove
    Click(60, 20, 60, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"go:click:go"}));

    log.clear();
    element.RemoveEventListener("click", &go);
    Click(60, 20, 60, 20);
    EXPECT_TRUE(log.empty());
}

TEST_F(Events, ListenersChangedDuringAClickTakeEffectAfterIt) {
    Recorder added, victim;
    added.name = "added", victim.name = "victim";
    added.log = victim.log = &log;
    ui::Element element = document->GetElementById("go");
    element.AddEventListener("click", &victim);
    go.then = [&] {
        element.AddEventListener("click", &added);
        element.RemoveEventListener("click", &victim);
        go.then = nullptr;
    };
    Click(60, 20, 60, 20);
    // go was added first and runs first. The removed victim is already silent in this click, while
    // the added listener is heard only from the next.
    EXPECT_EQ(log, (std::vector<std::string>{"go:click:go"}));
    log.clear();
    Click(60, 20, 60, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"go:click:go", "added:click:go"}));
}

TEST_F(Events, ReplacingTheClickedElementDuringItsClickIsSafe) {
    ui::Element element = document->GetElementById("go");
    // Removes both the target and the element whose listener is running.
    go.then = [&] { element.GetParentNode().SetInnerRML("<p>gone</p>"); };
    Click(10, 10, 10, 10);
    EXPECT_EQ(log, (std::vector<std::string>{"go:click:icon"}));
    EXPECT_FALSE(element.IsValid());
    log.clear();
    // Lays out the new content, so the second click meets it and not the old boxes.
    Frame();
    Click(10, 10, 10, 10);
    EXPECT_TRUE(log.empty());
}

}  // namespace
}  // namespace uitest
