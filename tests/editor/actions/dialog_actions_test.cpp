/*
 * Exercises the rules behind the editor's dialogs through plain function calls, with no window
 * drawn. Checks of names answer with a refusal text, empty when the name is accepted; several
 * actions return whether they worked and put the reason for a failure in a string the caller
 * passes in. Tests that write to disk use a fixture with a temporary folder, and failed actions
 * are checked for leaving the caller's data as it was. Model import also adds to a global type
 * list, so its size is compared before and after.
 */
#include "editor/actions/dialog_actions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/files/saveLoad.h"
#include "editor/widgets/file_browser.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Waits for a file a started program writes (a guard against a hanging test, not a timing check).
bool AppearsWithin20s(const fs::path& file) {
    for (int i = 0; i < 400 && !fs::exists(file); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return fs::exists(file);
}

class DialogActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Tests in one process use this path one after another, so leftovers are removed both
        // before and after a test.
        root = fs::temp_directory_path() / ("kx-dialogs-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST(DialogNames, ClassNamesAreOneFileName) {
    // With .cpp, 251 letters give the 255 bytes a file name may have on Linux, and 252 are too
    // many. Shell characters such as $ and ' are accepted, while a slash, the dot names and
    // control characters are not.
    const std::vector<std::pair<std::string, bool>> cases{
        {"Player", true},      {"_private2", true},          {"My Class", true},    {"x.cpp", true},
        {"2d", true},          {"a$(touch x)", true},        {"it's", true},        {"Caf\xc3\xa9", true},
        {"", false},           {"../Up", false},             {"a/b", false},        {".", false},
        {"..", false},         {"tab\t", false},             {"new\nline", false}, {std::string(251, 'n'), true},
        {std::string(252, 'n'), false},
    };
    for (const auto& [name, valid] : cases)
        EXPECT_EQ(dialogs::ClassNameRefusal(name, ".cpp").empty(), valid) << name;
    EXPECT_NE(dialogs::ClassNameRefusal("a/b", ".cpp").find("Invalid class name \"a/b\""), std::string::npos);
    EXPECT_EQ(dialogs::ClassSourcePath("my proj", "My Class", ".hpp"), "my proj/Code/My Class.hpp");
}

TEST(DialogNames, TruncatedLabelsFitTheirWidth) {
    // A character counts as width 1, so the widths read as lengths: at 7, "abcdefgh" keeps four
    // letters plus three dots. Below 3 the dots remain even though they do not fit.
    auto oneEach = [](const std::string& text) { return static_cast<float>(text.size()); };
    struct Case {
        std::string text;
        float width;
        std::string expected;
    };
    const std::vector<Case> cases{
        {"Cube", 50, "Cube"}, {"abcdefgh", 8, "abcdefgh"}, {"abcdefgh", 7, "abcd..."},
        {"abcdefgh", 4, "a..."}, {"abcdefgh", 3, "..."}, {"abcdefgh", 1, "..."}, {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dialogs::TruncateText(c.text, c.width, oneEach), c.expected) << c.text << " " << c.width;
}

TEST_F(DialogActionsTest, LevelNamesAreRefusedBeforeAnythingIsWritten) {
    const std::string project = (root / "p").string();
    fs::create_directories(root / "p" / "Levels");
    std::ofstream(root / "p" / "Levels" / "Main.json") << "{}";
    for (const std::string name : {"", ".", "..", "a/b", "../Main", "Main"})
        EXPECT_FALSE(dialogs::LevelNameRefusal(project, name).empty()) << name;
    EXPECT_EQ(dialogs::LevelNameRefusal(project, "Second level"), "");
    EXPECT_FALSE(dialogs::LevelNameRefusal("", "Main").empty());
}

TEST_F(DialogActionsTest, DetachedProgramsGetTheirArgumentsUnchangedAndRunOn) {
    // The program records its arguments and session, then waits until the test lets it go.
    const fs::path script = root / "record args";
    // The arguments go to a .tmp file that is renamed to .out last, so once .out appears it is
    // complete and .sid and .pid exist too. The script then waits for .go; it also stops when its
    // own file is gone, so TearDown ends it if an assertion fails early.
    std::ofstream(script) << "#!/bin/sh\n"
                             "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.out.tmp\"\n"
                             "ps -o sid= -p $$ | tr -d ' ' > \"$0.sid\"\n"
                             "echo $$ > \"$0.pid\"\n"
                             "mv \"$0.out.tmp\" \"$0.out\"\n"
                             "while [ ! -e \"$0.go\" ] && [ -e \"$0\" ]; do sleep 0.05; done\n";
    fs::permissions(script, fs::perms::owner_all);
    const std::string hostile = root.string() + "/my 'proj\" $(touch pwned) ; touch pwned2/Code/A B.cpp";
    std::string error;
    ASSERT_TRUE(dialogs::StartDetached({script.string(), hostile, "second"}, error)) << error;
    EXPECT_EQ(error, "");
    const fs::path out = script.string() + ".out";
    ASSERT_TRUE(AppearsWithin20s(out));
    EXPECT_EQ(Read(out), hostile + "\nsecond\n");
    const std::string pid = Read(script.string() + ".pid");
    EXPECT_TRUE(fs::exists("/proc/" + pid.substr(0, pid.size() - 1)));  // still running: not waited for
    EXPECT_NE(Read(script.string() + ".sid"), std::to_string(getsid(0)) + "\n");  // not in the editor's session
    std::ofstream(script.string() + ".go") << "";
    // A shell expanding the argument would create pwned in its working folder, so both root and
    // the current folder are checked.
    EXPECT_FALSE(fs::exists(root / "pwned"));
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists("pwned2"));

    // A program that cannot be started must be reported by the call itself, with the system's
    // error text, although a started one is not waited for.
    EXPECT_FALSE(dialogs::StartDetached({(root / "no such program").string()}, error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    EXPECT_FALSE(dialogs::StartDetached({}, error));
}

TEST_F(DialogActionsTest, MaterialsAreNamedAndStoredInsideTheList) {
    const float colour[3] = {0.2f, 0.4f, 0.6f};
    std::vector<materialProp> materials(3);
    // A blank name is built from the list's size, the last argument: 3 materials give "Material
    // 4".
    materialProp unnamed = dialogs::MaterialFromFields("", colour, "Textures/a.png", 0.1f, 0.2f, 3, 0.4f, 3);
    EXPECT_EQ(unnamed.name, "Material 4");
    EXPECT_EQ(unnamed.TexPath, "Textures/a.png");
    EXPECT_FLOAT_EQ(unnamed.color.y, 0.4f);
    EXPECT_FLOAT_EQ(unnamed.emission, 3);
    EXPECT_EQ(dialogs::MaterialFromFields("Stone", colour, "", 0, 0, 0, 0, 3).name, "Stone");

    struct Case {
        int edited;
        size_t written;
        size_t size;
    };
    // The three cases share one list. An index of -1 appends a new material at 3; 1 and 0 then
    // overwrite in place, so the size stays 4.
    for (const Case& c : std::vector<Case>{{-1, 3, 4}, {1, 1, 4}, {0, 0, 4}}) {
        SCOPED_TRACE(c.edited);
        EXPECT_EQ(dialogs::StoreMaterial(materials, c.edited, unnamed), c.written);
        EXPECT_EQ(materials.size(), c.size);
        EXPECT_EQ(materials[c.written].name, "Material 4");
    }
    // A material that is gone, or an index past the list, is never written anywhere.
    for (int edited : {dialogs::kEditedMaterialGone, 4, 9}) {
        SCOPED_TRACE(edited);
        EXPECT_EQ(dialogs::StoreMaterial(materials, edited, unnamed), std::nullopt);
        EXPECT_EQ(materials.size(), 4u);
    }
}

TEST(DialogNames, TheEditedMaterialFollowsDeletions) {
    struct Case {
        int edited;
        size_t deleted;
        int after;
    };
    // Deleting 1 moves material 3 to index 2, deleting 5 leaves it alone, and deleting 3 itself
    // gives kEditedMaterialGone. That value and -1 are not positions in the list, so a deletion
    // must not shift them.
    const Case cases[] = {
        {3, 1, 2}, {3, 3, dialogs::kEditedMaterialGone}, {3, 5, 3}, {-1, 0, -1},
        {dialogs::kEditedMaterialGone, 0, dialogs::kEditedMaterialGone}, {0, 0, dialogs::kEditedMaterialGone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dialogs::EditedAfterDelete(c.edited, c.deleted), c.after) << c.edited << " " << c.deleted;
}

TEST_F(DialogActionsTest, ChosenTexturesAreCopiedIntoTheProject) {
    const fs::path chosen = root / "source dir" / "brick.PNG";
    fs::create_directories(chosen.parent_path());
    std::ofstream(chosen) << "png bytes";
    const std::string project = (root / "proj").string();
    struct Case {
        std::string material;
        size_t count;
        std::string expected;
    };
    // The copy is named after the material and the count, with the source's extension in its own
    // case; a blank name becomes "Material". Of "../../escape" just the last part is used, so the
    // copy stays in Textures/Materials.
    const std::vector<Case> cases{
        {"", 1, "Textures/Materials/Material_1.PNG"},
        {"Wall", 3, "Textures/Materials/Wall_3.PNG"},
        {"../../escape", 2, "Textures/Materials/escape_2.PNG"},
        {"Wall", 3, "Textures/Materials/Wall_3.PNG"},  // replaces the earlier copy
    };
    for (const Case& c : cases) {
        // Both start with text, so that success is seen to replace the path and to clear an old
        // error.
        std::string texture = "before", error = "old";
        ASSERT_TRUE(dialogs::CopyMaterialTexture(project, c.material, c.count, chosen, texture, error)) << error;
        EXPECT_EQ(texture, c.expected);
        EXPECT_EQ(error, "");
        EXPECT_EQ(Read(fs::path(project) / texture), "png bytes");
    }
    EXPECT_FALSE(fs::exists(root / "escape_2.PNG"));

    std::string texture = "kept", error;
    // With no project there is nowhere to copy to: the call succeeds and the texture is the chosen
    // file's own path.
    EXPECT_TRUE(dialogs::CopyMaterialTexture("", "Wall", 1, chosen, texture, error));
    EXPECT_EQ(texture, chosen.string());
    texture = "kept";
    EXPECT_FALSE(dialogs::CopyMaterialTexture(project, "Wall", 1, root / "missing.png", texture, error));
    EXPECT_EQ(texture, "kept");
    EXPECT_NE(error.find("missing.png"), std::string::npos) << error;
}

TEST_F(DialogActionsTest, ImportedModelsBecomeTemplatesAndFailuresChangeNothing) {
    const std::string models = "/usr/share/assimp/models/";
    std::vector<shapeProp> templates(9);
    const std::vector<materialProp> materials(1);
    struct Case {
        std::string path;
        bool imported;
        std::string name;
    };
    std::ofstream(root / "broken.glb") << "glTF not really";
    const std::vector<Case> cases{
        {models + "OBJ/box.obj", true, "box"},
        {models + "glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", true, "BoxTextured"},
        {(root / "broken.glb").string(), false, ""},
        {(root / "missing.obj").string(), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const size_t before = templates.size();
        const size_t types = type.Size();
        EXPECT_EQ(dialogs::ImportTemplate(c.path, materials, templates), c.imported);
        EXPECT_EQ(templates.size(), before + (c.imported ? 1 : 0));
        EXPECT_EQ(type.Size(), types + (c.imported ? 1 : 0));
        if (!c.imported) continue;
        const shapeProp& t = templates.back();
        EXPECT_EQ(t.name, c.name);
        EXPECT_FALSE(t.vert.empty());
        // Key -1 leads to material 0 when the list has one. With no materials, as in the last
        // import below, the entry is left out, so no index points into an empty list.
        EXPECT_EQ(t.MatAssignments.at(-1), 0);
        // The type is an index into the global list, which holds the file name with its extension,
        // while the template's name drops it: box.obj against box.
        EXPECT_EQ(type.At(static_cast<size_t>(t.type)), fs::path(c.path).filename().string());
    }
    std::vector<shapeProp> unassigned;
    ASSERT_TRUE(dialogs::ImportTemplate(models + "OBJ/box.obj", {}, unassigned));
    EXPECT_EQ(unassigned.back().MatAssignments.count(-1), 0u);
}

TEST_F(DialogActionsTest, DeletingATemplateRemovesItsShapesFromTheScene) {
    std::vector<shapeProp> templates(11), scene(5);
    // Templates 9 and 10 carry the types 10 and 11. Shapes 1 and 3 have type 10 and go with
    // template 9; shapes 0, 2 and 4 stay. Types are not renumbered when a template moves down, or
    // the remaining shapes would lose theirs.
    templates[9].type = 10;
    templates[10].type = 11;
    for (size_t i = 0; i < scene.size(); ++i) {
        scene[i].type = i % 2 ? 10 : 11;
        scene[i].name = std::to_string(i);
    }
    dialogs::DeleteTemplate(9, templates, scene);
    ASSERT_EQ(templates.size(), 10u);
    EXPECT_EQ(templates[9].type, 11);
    ASSERT_EQ(scene.size(), 3u);
    for (const shapeProp& s : scene) EXPECT_EQ(s.type, 11);
    dialogs::DeleteTemplate(30, templates, scene);
    EXPECT_EQ(templates.size(), 10u);
}

TEST_F(DialogActionsTest, TheBuildBrowserStartsBesideTheProject) {
    struct Case {
        std::string project;
        bool folderMade;
        bool failed;
    };
    std::ofstream(root / "file") << "";
    // For games/proj the folder games/Build is made, parents included, since games does not exist
    // yet. The browser opens in all three cases; without a usable folder it stays where it
    // started.
    const std::vector<Case> cases{
        {(root / "games" / "proj").string(), true, false},
        {"", false, false},
        {(root / "file" / "proj").string(), false, true},  // "Build" would be inside a file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.project);
        widgets::FileBrowser browser(widgets::FileBrowser::SelectDirectory);
        const fs::path start = browser.Pwd();
        std::string message;
        dialogs::PrepareBuildBrowser(c.project, browser, message);
        EXPECT_TRUE(browser.IsOpened());
        if (c.folderMade) {
            EXPECT_TRUE(fs::is_directory(root / "games" / "Build"));
            EXPECT_EQ(browser.Pwd(), root / "games" / "Build");
        } else {
            EXPECT_EQ(browser.Pwd(), start);
        }
        EXPECT_EQ(message.rfind("Не удалось создать папку вывода: ", 0) == 0, c.failed) << message;
        EXPECT_EQ(message.empty(), !c.failed);
    }
}

TEST(AssistantText, RepliesAreShownAsTextOnly) {
    const std::string fffd = "\xEF\xBF\xBD";
    // Tabs and line breaks stay, the carriage return before a line break is dropped, and NUL and
    // escape become U+FFFD, so a colour sequence turns into visible text. Invalid UTF-8 gives one
    // U+FFFD per byte: the character cut after two bytes gives two, the encoded surrogate three.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Hello\nworld\t!", "Hello\nworld\t!"},
        {"line\r\n", "line\n"},
        {std::string("nul\0byte", 8), "nul" + fffd + "byte"},
        {"\x1b[31mred\x1b[0m", fffd + "[31mred" + fffd + "[0m"},
        {"\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xe2\x9c\x93 \xf0\x9f\x98\x80", "Привет ✓ 😀"},
        {"bad \xff\xc0\xaf end", "bad " + fffd + fffd + fffd + " end"},
        {"cut \xe2\x9c", "cut " + fffd + fffd},
        {"surrogate \xed\xa0\x80", "surrogate " + fffd + fffd + fffd},
    };
    for (const auto& [bytes, shown] : cases) EXPECT_EQ(dialogs::ShowableText(bytes), shown);
}

}  // namespace
