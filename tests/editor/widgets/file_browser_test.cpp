/*
 * Exercises FileBrowser against a real folder tree in the temp directory, for the most part
 * without drawing anything. The fixture builds a fresh tree for each test, which points a browser
 * at it with SetPwd and then checks the listing, typed names or folder creation. The last test
 * draws the popup in a headless ImGui and follows it from Open to Select.
 */
#include "editor/widgets/file_browser.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/editor/headless_ui.h"

namespace {

namespace fs = std::filesystem;
using widgets::FileBrowser;

class FileBrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's tree;
        // remove_all clears what an aborted run with the same id left behind.
        root = fs::temp_directory_path() / ("kx-browser-" + std::to_string(::getpid()));
        fs::remove_all(root);
        // models.obj is a folder, so a listing that judged by extension alone would put it among
        // the files. Folders come first because ofstream does not create the parent of
        // a/inner.obj.
        for (const char* folder : {"b folder", "a", "models.obj"}) fs::create_directories(root / folder);
        for (const char* file : {"x.OBJ", "y.glb", "z.txt", "m.gltf", "noext", "a/inner.obj"})
            std::ofstream(root / file) << "data";
    }
    void TearDown() override { fs::remove_all(root); }

    static std::vector<std::string> Names(const FileBrowser& browser) {
        std::vector<std::string> names;
        // The slash marks folders, so one list of strings checks order and kind together.
        for (const FileBrowser::Entry& e : browser.Entries()) names.push_back(e.folder ? e.name + "/" : e.name);
        return names;
    }

    fs::path root;
};

TEST_F(FileBrowserTest, ListsFoldersThenFilesOfTheOfferedTypes) {
    struct Case {
        int flags;
        std::vector<std::string> filters;
        std::vector<std::string> expected;
    };
    // x.OBJ passes the .obj filter, so extensions match without regard to case. An empty filter
    // list offers every file, and SelectDirectory lists no files at all.
    const std::vector<Case> cases{
        {0, {".obj", ".gltf", ".glb"}, {"a/", "b folder/", "models.obj/", "m.gltf", "x.OBJ", "y.glb"}},
        {0, {}, {"a/", "b folder/", "models.obj/", "m.gltf", "noext", "x.OBJ", "y.glb", "z.txt"}},
        {FileBrowser::SelectDirectory, {".obj"}, {"a/", "b folder/", "models.obj/"}},
    };
    for (const Case& c : cases) {
        FileBrowser browser(c.flags);
        browser.SetTypeFilters(c.filters);
        ASSERT_TRUE(browser.SetPwd(root));
        EXPECT_EQ(Names(browser), c.expected);
    }
    FileBrowser browser;
    // A refused path, absent or naming a file, must leave the shown folder as it was.
    EXPECT_FALSE(browser.SetPwd(root / "missing"));
    EXPECT_FALSE(browser.SetPwd(root / "z.txt"));
    EXPECT_EQ(browser.Pwd(), fs::current_path());  // starts in the working directory and stays there
}

TEST_F(FileBrowserTest, TypedNamesEnterFoldersOrChooseOfferedFiles) {
    struct Case {
        int flags;
        std::string typed;
        bool accepted;
        fs::path selected;  // empty: nothing chosen
        fs::path pwd;       // the folder shown afterwards
    };
    // Choosing a file elsewhere does not move the browser: a/inner.obj is selected while Pwd stays
    // at root. A folder name is entered by default but is itself the choice under SelectDirectory,
    // where an empty name chooses the shown folder.
    const std::vector<Case> cases{
        {0, "y.glb", true, root / "y.glb", root},
        {0, "x.OBJ", true, root / "x.OBJ", root},
        {0, "a", true, {}, root / "a"},
        {0, "a/inner.obj", true, root / "a" / "inner.obj", root},
        {0, (root / "a" / "inner.obj").string(), true, root / "a" / "inner.obj", root},
        {0, "z.txt", false, {}, root},
        {0, "missing.obj", false, {}, root},
        {0, "", false, {}, root},
        {FileBrowser::SelectDirectory, "b folder", true, root / "b folder", root},
        {FileBrowser::SelectDirectory, "", true, root, root},
        {FileBrowser::SelectDirectory, "y.glb", false, {}, root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        FileBrowser browser(c.flags);
        browser.SetTypeFilters({".obj", ".glb"});
        browser.SetPwd(root);
        browser.Open();
        EXPECT_EQ(browser.Choose(c.typed), c.accepted);
        EXPECT_EQ(browser.GetSelected(), c.selected);
        EXPECT_EQ(browser.Pwd(), c.pwd);
        // An error text is present exactly when the name was refused.
        EXPECT_EQ(browser.Error().empty(), c.accepted);
        EXPECT_EQ(browser.IsOpened(), c.selected.empty());  // a choice closes the dialog
    }
}

TEST_F(FileBrowserTest, NewFoldersAreOneNameInsideTheShownFolder) {
    struct Case {
        std::string name;
        bool made;
    };
    const std::vector<Case> cases{{"new one", true}, {"", false},  {".", false},
                                  {"..", false},     {"../up", false}, {"a/b", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileBrowser browser(FileBrowser::SelectDirectory | FileBrowser::CreateNewDir);
        browser.SetPwd(root);
        EXPECT_EQ(browser.MakeFolder(c.name), c.made);
        // Success moves the browser into the new folder; a refusal leaves it where it was.
        EXPECT_EQ(browser.Pwd(), c.made ? root / c.name : root);
    }
    EXPECT_TRUE(fs::is_directory(root / "new one"));
    // "../up" would land beside root, where TearDown does not clean up.
    EXPECT_FALSE(fs::exists(root.parent_path() / "up"));
    // Without CreateNewDir even a valid name is refused and nothing reaches the disk.
    FileBrowser plain(FileBrowser::SelectDirectory);
    plain.SetPwd(root);
    EXPECT_FALSE(plain.MakeFolder("other"));
    EXPECT_FALSE(fs::exists(root / "other"));
}

TEST_F(FileBrowserTest, IsAModalUnderItsTitleUntilChosen) {
    HeadlessUi ui(1280, 720);
    FileBrowser browser;
    browser.SetTitle("Importer");
    browser.SetPwd(root);
    bool open = false;
    auto draw = [&] {
        browser.Display();
        // ImGui restarts the id hash at ###, so the visible title in front of it does not matter.
        // The query needs a current window and therefore runs inside the frame.
        open = ImGui::IsPopupOpen("###Importer");
    };
    ui.Frame(draw);
    EXPECT_FALSE(open);
    browser.Open();
    ui.Frame(draw);
    ui.Frame(draw);
    EXPECT_TRUE(open);
    const ImGuiWindow* window = ImGui::FindWindowByName("Importer###Importer");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Flags & ImGuiWindowFlags_Modal);
    browser.Select(root / "y.glb");
    ui.Frame(draw);
    ui.Frame(draw);
    EXPECT_FALSE(open);
    EXPECT_FALSE(browser.IsOpened());
    EXPECT_EQ(browser.GetSelected(), root / "y.glb");
    // The selection outlives the closed dialog until it is cleared.
    browser.ClearSelected();
    EXPECT_FALSE(browser.HasSelected());
}

}  // namespace
