// What counts as unsaved work in the editor, and the question asked before it would be lost:
// every edit that changes what a save writes marks the level changed, edits the files do not
// keep leave it alone, and closing with changes waits for Save, Discard or Cancel.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "tests/editor/headless_ui.h"
#include "tests/editor/panels/panels_fixture.h"

namespace {

namespace fs = std::filesystem;

const char* Label(size_t index) { return l.active[index].c_str(); }

class UnsavedChangesTest : public PanelsTest {
protected:
    void SetUp() override {
        PanelsTest::SetUp();
        folder = fs::temp_directory_path() / ("kx-unsaved-changes-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "Code");
        std::ofstream(folder / "Code" / "Game.cpp") << "int x;\n";
        windowState::PName = folder.string();
        ASSERT_TRUE(g.newShape(kCube, scene, materials));
        windowState::changes = false;
        g.closeConfirmed = false;
    }
    void TearDown() override {
        fs::remove_all(folder);
        windowState::ABI.clear();
        windowState::shadowMap = 1024;
        g.closeConfirmed = false;
        g.askAboutUnsaved = false;
        g.afterUnsaved = gui::AfterUnsaved::Close;
        g.showStartWindow = g.showLoadWindow = g.showLevelCreator = false;
        g.errorLines.clear();
        g.errorPending = false;
        PanelsTest::TearDown();
    }

    // Clicks the item of a window (found by its id) and types text into it, when given.
    void Edit(HeadlessUi& ui, const char* window, ImGuiID id, const char* text = nullptr) {
        const ImGuiWindow* w = ImGui::FindWindowByName(window);
        ASSERT_NE(w, nullptr) << window;
        ASSERT_TRUE(ui.ClickItem(id, w->InnerRect.Min, w->InnerRect.Max, draw)) << window;
        if (text) ui.Type(text, draw);
        ui.Key(ImGuiKey_Enter, draw);
    }

    // Opens a combo of a window and chooses the item of its list with this id.
    void Choose(HeadlessUi& ui, const char* window, const char* combo, const std::function<ImGuiID(ImGuiID)>& item) {
        const ImGuiWindow* w = ImGui::FindWindowByName(window);
        ASSERT_NE(w, nullptr) << window;
        ASSERT_TRUE(ui.ClickItem(HeadlessUi::ItemId(window, combo), w->InnerRect.Min, w->InnerRect.Max, draw));
        ui.Frame(draw);  // the list takes its size
        const ImGuiWindow* list = ImGui::FindWindowByName("##Combo_00");
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(ui.ClickItem(item(list->ID), list->InnerRect.Min, list->InnerRect.Max, draw));
    }

    fs::path folder;
    std::function<void()> draw = [this] { Draw(); };
};

TEST_F(UnsavedChangesTest, EditsThatASaveWritesMarkTheLevelChanged) {
    HeadlessUi ui(1280, 720);
    windowState::currentShape = 0;
    ui.Frame(draw);
    struct Case {
        const char* what;
        std::function<void()> edit;
        bool saved;  // a save writes what the edit changed
    };
    const Case cases[] = {
        {"name", [&] { Edit(ui, "###Properties", HeadlessUi::ItemId("###Properties", Label(38)), "x"); }, true},
        {"mass",
         [&] {
             ImGui::SetScrollY(ImGui::FindWindowByName("###Properties"), 1000);
             ui.Frame(draw);
             Edit(ui, "###Properties", HeadlessUi::ItemId("###Properties", Label(51)), "2");
         },
         true},
        {"bounce", [&] { Edit(ui, "###Properties", HeadlessUi::ItemId("###Properties", Label(52)), "3"); }, false},
        {"ambient", [&] { Edit(ui, "###Light Settings", HeadlessUi::ItemId("###Light Settings", "##Ambient"), "5"); },
         false},
        {"shadow-map size",
         [&] {
             Choose(ui, "###Light Settings", "##ShadowMS", [](ImGuiID list) { return ImHashStr("2048", 0, list); });
         },
         true},
        {"module",
         [&] {
             Choose(ui, "###Code Select", Label(86), [](ImGuiID list) {
                 const int first = 0;
                 return ImHashStr("Game.cpp", 0, ImHashData(&first, sizeof first, list));
             });
         },
         true},
        {"material deleted", [&] { g.deleteMaterial(materials, 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        windowState::changes = false;
        c.edit();
        EXPECT_EQ(windowState::changes, c.saved);
    }
    EXPECT_NE(scene[0].name.find('x'), std::string::npos);
    EXPECT_EQ(scene[0].mass, 2);
    EXPECT_EQ(windowState::shadowMap, 2048);
    EXPECT_EQ(windowState::ABI, "Game.so");
    EXPECT_TRUE(materials.empty());
}

TEST_F(UnsavedChangesTest, ClosingWithChangesWaitsForTheAnswer) {
    HeadlessUi ui(1280, 720);
    ui.Frame(draw);
    EXPECT_TRUE(g.mayClose());  // nothing unsaved: the editor ends at once
    EXPECT_FALSE(g.askAboutUnsaved);

    auto ask = [&] {
        windowState::changes = true;
        EXPECT_FALSE(g.mayClose());
        for (int frame = 0; frame < 3; ++frame) ui.Frame(draw);  // a new modal takes its size first
        const ImGuiWindow* question = ImGui::FindWindowByName("###Unsaved changes");
        EXPECT_TRUE(question && question->Active);
        return question;
    };
    auto answer = [&](const ImGuiWindow* question, size_t label) {
        ASSERT_NE(question, nullptr);
        ASSERT_TRUE(ui.ClickItem(ImHashStr(Label(label), 0, question->ID), question->InnerRect.Min,
                                 question->InnerRect.Max, draw));
        ui.Frame(draw);
    };

    answer(ask(), 12);  // Cancel: back to the editor, the work still unsaved
    EXPECT_FALSE(ImGui::FindWindowByName("###Unsaved changes")->Active);
    EXPECT_FALSE(g.closeConfirmed);
    EXPECT_TRUE(windowState::changes);
    EXPECT_FALSE(g.mayClose());  // asked again

    // Save into a folder that cannot take the level: the editor stays, with the reason.
    fs::remove_all(folder);
    std::ofstream(folder) << "a file where the project folder belongs";
    answer(ask(), 10);
    EXPECT_FALSE(g.closeConfirmed);
    EXPECT_TRUE(windowState::changes);
    ASSERT_FALSE(g.errorLines.empty());
    for (int frame = 0; frame < 3; ++frame) ui.Frame(draw);
    const ImGuiWindow* error = ImGui::FindWindowByName("###Error message");
    ASSERT_TRUE(error && error->Active);
    answer(error, 117);  // its Close

    answer(ask(), 127);  // Discard
    EXPECT_TRUE(g.closeConfirmed);
    EXPECT_TRUE(g.mayClose());
    fs::remove(folder);
}

// "New Level" and "Load" of the start menu with changes ask first; the answer decides, and what
// was asked for follows a Save that worked or a Discard.
TEST_F(UnsavedChangesTest, OpeningAnotherLevelWithChangesAsksFirst) {
    HeadlessUi ui(1280, 720);
    const struct {
        size_t menuButton;
        bool gui::*opened;
    } cases[] = {{93, &gui::showLevelCreator}, {11, &gui::showLoadWindow}};
    auto frames = [&] {
        for (int frame = 0; frame < 3; ++frame) ui.Frame(draw);  // a new window takes its size first
    };
    auto press = [&](const char* window, size_t label) {
        const ImGuiWindow* w = ImGui::FindWindowByName(window);
        ASSERT_TRUE(w && w->Active) << window;
        ASSERT_TRUE(ui.ClickItem(ImHashStr(Label(label), 0, w->ID), w->InnerRect.Min, w->InnerRect.Max, draw))
            << Label(label);
        frames();
    };
    windowState::LName = "Main";  // an open level: the Level Creator stays closed until asked for
    for (const auto& c : cases) {
        SCOPED_TRACE(Label(c.menuButton));
        // Nothing unsaved: at once.
        g.showStartWindow = true;
        frames();
        press("###Close", c.menuButton);
        EXPECT_TRUE(g.*c.opened);
        EXPECT_FALSE(g.askAboutUnsaved);
        g.*c.opened = false;

        // Changes: the question, with its own text; Cancel goes back with the work unsaved.
        windowState::changes = true;
        g.showStartWindow = true;
        frames();
        press("###Close", c.menuButton);
        EXPECT_FALSE(g.*c.opened);
        const ImGuiWindow* question = ImGui::FindWindowByName("###Unsaved changes");
        ASSERT_TRUE(question && question->Active);
        EXPECT_NE(g.afterUnsaved, gui::AfterUnsaved::Close);
        press("###Unsaved changes", 12);
        EXPECT_FALSE(g.*c.opened);
        EXPECT_TRUE(windowState::changes);

        // Discard: what was asked for, the scene as it was until another level replaces it.
        g.showStartWindow = true;
        frames();
        press("###Close", c.menuButton);
        press("###Unsaved changes", 127);
        EXPECT_TRUE(g.*c.opened);
        EXPECT_FALSE(g.closeConfirmed);
        EXPECT_EQ(scene.size(), 1u);
        g.*c.opened = false;

        // Save: the level written first, then what was asked for.
        fs::create_directories(folder / "Levels");
        g.showStartWindow = true;
        frames();
        press("###Close", c.menuButton);
        press("###Unsaved changes", 10);
        EXPECT_TRUE(g.*c.opened);
        EXPECT_FALSE(windowState::changes);
        EXPECT_TRUE(fs::is_regular_file(folder / "Levels" / "Main.json"));
        g.*c.opened = false;
        fs::remove_all(folder / "Levels");
    }
    windowState::LName.clear();
}

}  // namespace
