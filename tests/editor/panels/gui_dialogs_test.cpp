// The menus' and dialogs' actions on the editor's panel record g: loads and level creation that
// fail leave the open level alone, save and load round-trip, the class editor is started without
// a shell, and the assistant is asked over a real TLS server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include "certs.h"
#include "core/net/tls_client.h"
#include "editor/languages.h"
#include "editor/panels/gui.h"
#include "editor/startup.h"

namespace {

namespace fs = std::filesystem;
using namespace windowState;

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class GuiDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("kx-gui-dialogs-" + std::to_string(::getpid()));
        fs::remove_all(root);
        project = (root / "my project").string();
        editorStartup::NewProject(project, scene, materials, soundFiles);
        LName = "Main";
        ABI = "Main.so";
        saveLoad::DirectoriesChecker(project);
        newShape(0);
        ASSERT_TRUE(g.saveProject(g, scene, materials, soundFiles)) << g.message;
        newShape(1);  // an unsaved edit
        g.statusMessage.clear();
        g.levelCreatorError.clear();
        g.levelCreated = false;
    }
    void TearDown() override {
        fs::remove_all(root);
        Client::Shutdown();
    }
    void newShape(int t) { g.newShape(t, scene, materials); }
    bool create(const std::string& name) {
        g.nameInput = name;
        return g.createLevel(scene, materials, loadedSounds, soundFiles, audioEngine);
    }
    // The open level and its settings, to compare before and after.
    std::string state() const {
        std::string text = LName + "|" + ABI + "|" + std::to_string(changes) + "|" + std::to_string(currentShape);
        for (const shapeProp& s : scene) text += "|" + s.name;
        for (const materialProp& m : materials) text += "|" + m.name;
        return text;
    }

    fs::path root;
    std::string project;
    std::vector<shapeProp> scene;
    std::vector<materialProp> materials;
    std::vector<std::string> soundFiles;
    AudioSounds::RuntimeSounds loadedSounds;
    AudioSounds::Engine audioEngine;
};

TEST_F(GuiDialogsTest, FailedLoadsAndRefusedLevelsLeaveTheOpenLevelAsItWas) {
    std::ofstream(fs::path(project) / "Levels" / "Broken.json") << "{\"shapes\": [{\"position\": 5}]}";
    const std::string before = state();
    ASSERT_TRUE(changes);
    for (const std::string name : {"Missing", "Broken", "../Main", ""}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(g.loadLevelNamed(name, scene, materials, loadedSounds, soundFiles, audioEngine));
        EXPECT_FALSE(g.statusMessage.empty());
        EXPECT_EQ(state(), before);
    }
    const std::string mainFile = Read(fs::path(project) / "Levels" / "Main.json");
    for (const std::string name : {"", "Main", "..", "a/b"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(create(name));  // refused in the dialog; the editor does not end
        EXPECT_FALSE(g.levelCreatorError.empty());
        EXPECT_FALSE(g.levelCreated);
        EXPECT_EQ(state(), before);
    }
    EXPECT_EQ(Read(fs::path(project) / "Levels" / "Main.json"), mainFile);
    EXPECT_FALSE(fs::exists(saveLoad::projectSettingsPath(project)));
}

TEST_F(GuiDialogsTest, SavedLevelsLoadBackAndNewLevelsOpenEmpty) {
    ASSERT_TRUE(g.saveProject(g, scene, materials, soundFiles)) << g.message;
    const std::string saved = state();
    newShape(2);
    ASSERT_TRUE(g.loadLevelNamed("Main", scene, materials, loadedSounds, soundFiles, audioEngine))
        << g.statusMessage;
    EXPECT_EQ(g.statusMessage, "");
    EXPECT_FALSE(changes);
    EXPECT_EQ(currentShape, -1);
    ASSERT_EQ(scene.size(), 2u);
    EXPECT_EQ(scene[0].name, "Cube");
    EXPECT_EQ(scene[1].type, 1);

    ASSERT_TRUE(create("Second level"));
    EXPECT_EQ(LName, "Second level");
    EXPECT_TRUE(scene.empty());
    EXPECT_TRUE(g.levelCreated);
    EXPECT_FALSE(g.showLevelCreator);
    EXPECT_EQ(g.nameInput, "");
    EXPECT_TRUE(fs::is_regular_file(fs::path(project) / "Levels" / "Second level.json"));
    // The project had no settings: the new level became its start level.
    std::string error;
    EXPECT_EQ(g.PSLReader(project, ErrorHandler{}), "Second level");
    ASSERT_TRUE(create("Third"));
    EXPECT_EQ(g.PSLReader(project, ErrorHandler{}), "Second level");
}

TEST_F(GuiDialogsTest, LevelFilesThatCannotBeWrittenLeaveTheEditorAsItWas) {
    const std::string before = state();
    const std::string mainFile = Read(fs::path(project) / "Levels" / "Main.json");
    const std::string tooLong(300, 'L');
    EXPECT_FALSE(create(tooLong));
    EXPECT_NE(g.levelCreatorError.find("Can't create level file: File name too long"), std::string::npos)
        << g.levelCreatorError;
    EXPECT_EQ(g.nameInput, tooLong);  // still there to be shortened
    EXPECT_FALSE(g.levelCreated);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(Read(fs::path(project) / "Levels" / "Main.json"), mainFile);
    EXPECT_FALSE(fs::exists(saveLoad::projectSettingsPath(project)));

    // A project whose Levels folder cannot be made (a file stands there; root is refused too).
    const std::string opened = PName;
    PName = (root / "blocked").string();
    fs::create_directories(PName);
    std::ofstream(fs::path(PName) / "Levels") << "not a folder";
    EXPECT_FALSE(create("First"));
    EXPECT_FALSE(g.levelCreatorError.empty());
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(fs::exists(saveLoad::projectSettingsPath(PName)));
    PName = opened;
    ASSERT_TRUE(create("Short")) << g.levelCreatorError;
    EXPECT_EQ(LName, "Short");
}

TEST_F(GuiDialogsTest, RefusedSavesAreReportedApartAndKeepTheFiles) {
    const fs::path level = fs::path(project) / "Levels" / "Main.json";
    const std::string mainFile = Read(level), objectInit = Read(saveLoad::objectInitPath(project));
    g.errorLines.clear();
    g.errorPending = false;
    std::vector<materialProp> bad = materials;
    bad[0].emission = std::numeric_limits<float>::infinity();
    bad[0].name = "Glow";
    g.uiVisible = false;  // hidden with F1: the failure brings the interface back
    g.savedNotice = {};
    ASSERT_TRUE(changes);
    EXPECT_FALSE(g.saveProject(g, scene, bad, soundFiles));
    EXPECT_TRUE(g.uiVisible);
    EXPECT_TRUE(changes);  // still unsaved
    EXPECT_FALSE(g.savedNotice.shownAt);
    // Both writers ran and refused; each refusal is kept.
    ASSERT_EQ(g.errorLines.size(), 2u);
    EXPECT_EQ(g.errorLines[0], "Cannot save material with non-finite values: Glow");
    EXPECT_EQ(g.errorLines[1], "Cannot save material with non-finite values: Glow");
    EXPECT_TRUE(g.errorPending);
    EXPECT_EQ(Read(level), mainFile);
    EXPECT_EQ(Read(saveLoad::objectInitPath(project)), objectInit);

    // Only the level is refused: the object-init writer's success does not hide it.
    scene.push_back(shapeProp{});
    scene.back().name = "Hollow";
    g.errorLines.clear();
    EXPECT_FALSE(g.saveProject(sl, scene, materials, soundFiles));
    ASSERT_EQ(g.errorLines.size(), 1u);
    EXPECT_EQ(g.errorLines[0], "Cannot save shape with incomplete mesh geometry: Hollow");
    EXPECT_FALSE(sl.failed);  // the status holds the last writer's outcome
    EXPECT_EQ(Read(level), mainFile);

    scene.pop_back();
    g.errorLines.clear();
    g.errorPending = false;
    EXPECT_TRUE(g.saveProject(g, scene, materials, soundFiles));
    EXPECT_TRUE(g.errorLines.empty());
    EXPECT_FALSE(g.errorPending);
    EXPECT_NE(Read(level), mainFile);
    // The save that worked clears the flag and says so, naming the files.
    EXPECT_FALSE(changes);
    EXPECT_EQ(g.savedNotice.text, "Saved: Main.json, my projectOInit.json");
    EXPECT_TRUE(g.savedNotice.shownAt);
}

TEST_F(GuiDialogsTest, CreateChangesOnlyTheMaterialThatWasOpened) {
    materials.resize(1);
    for (const char* name : {"Stone", "Wood", "Glass"}) {
        materials.push_back(materialProp{});
        materials.back().name = name;
    }
    g.editMaterial(materials, 2);  // Wood
    g.matName = "Oak";
    g.deleteMaterial(materials, 1);  // Stone goes; Wood moves to 1
    ASSERT_TRUE(g.createMaterial(materials)) << g.materialError;
    ASSERT_EQ(materials.size(), 3u);
    EXPECT_EQ(materials[1].name, "Oak");
    EXPECT_EQ(materials[2].name, "Glass");

    g.editMaterial(materials, 1);
    g.matName = "Birch";
    g.deleteMaterial(materials, 1);  // the edited one itself
    changes = false;
    EXPECT_FALSE(g.createMaterial(materials));
    EXPECT_FALSE(g.materialError.empty());
    ASSERT_EQ(materials.size(), 2u);
    EXPECT_EQ(materials[1].name, "Glass");
    EXPECT_FALSE(changes);
    EXPECT_TRUE(g.showMaterialEditor);  // the fields are still there to be created anew
    g.showMaterialEditor = false;
}

TEST_F(GuiDialogsTest, TheClassEditorGetsOneSourcePathAndOddNamesAreRefused) {
    // A stand-in script editor in a working directory of its own records its arguments.
    const fs::path install = root / "install";
    fs::create_directories(install);
    std::ofstream(install / "KXIDE") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > args.tmp\n"
                                        "mv args.tmp args\n";
    fs::permissions(install / "KXIDE", fs::perms::owner_all);
    const fs::path previous = fs::current_path();
    fs::current_path(install);
    PName = (root / "proj 'a' $(touch pwned)").string();
    for (const std::string name : {"", "a/b", "..", "tab\t"}) {
        g.nameInput = name;
        EXPECT_FALSE(g.startClassEditor()) << name;
        EXPECT_NE(g.classNameError.find("Invalid class name"), std::string::npos);
        EXPECT_EQ(g.nameInput, name);
    }
    g.nameInput = "my class $(touch pwned)";
    g.newClassExtension = ".hpp";
    const bool started = g.startClassEditor();
    for (int i = 0; i < 400 && !fs::exists("args"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string args = Read("args");
    fs::current_path(previous);
    g.newClassExtension = ".cpp";
    ASSERT_TRUE(started) << g.classNameError;
    EXPECT_EQ(g.classNameError, "");
    EXPECT_EQ(g.nameInput, "");
    EXPECT_EQ(args, PName + "/Code/my class $(touch pwned).hpp\n");  // one argument, no shell
    EXPECT_FALSE(fs::exists(install / "pwned"));
}

TEST_F(GuiDialogsTest, TheAssistantsReplyIsShownAndTheInputComesBack) {
    const auto& certs = netpeer::TestCerts();
    netpeer::Server server = netpeer::StartServer(certs.good);
    ASSERT_EQ(Client::Init("localhost", server.port.c_str(), certs.ca.c_str()), Client::Connected);
    g.aiMessages.clear();
    g.aiInputEnabled = true;
    g.connectionError = false;
    g.aiInput = "What is a mesh?";
    g.sendQuestion();
    EXPECT_FALSE(g.aiInputEnabled);
    EXPECT_EQ(g.aiInput, "");
    ASSERT_TRUE(server.process->WaitFor("What is a mesh?"));
    server.process->Write("A mesh is \x1b[1mgeometry\x1b[0m.\n");
    while (g.assistantExchange.valid()) {  // ends with the reply or the client's time-out
        g.pollExchange();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(g.aiInputEnabled);
    EXPECT_FALSE(g.connectionError);
    EXPECT_EQ(g.aiMessages, "> What is a mesh?\nA mesh is \xEF\xBF\xBD[1mgeometry\xEF\xBF\xBD[0m.\n");

    // A server that never answers: the exchange ends after the time-out with the input back.
    g.aiInput = "Anyone?";
    g.sendQuestion();
    ASSERT_TRUE(server.process->WaitFor("Anyone?"));
    g.assistantExchange.wait();
    g.pollExchange();
    EXPECT_TRUE(g.aiInputEnabled);
    EXPECT_EQ(g.aiMessages, "> What is a mesh?\nA mesh is \xEF\xBF\xBD[1mgeometry\xEF\xBF\xBD[0m.\n> Anyone?\n");

    // The server gone: the write fails and the Error window takes over.
    server.process->Kill();
    server.process->Wait();
    g.aiInput = "Still there?";
    for (int attempt = 0; attempt < 3 && !g.connectionError; ++attempt) {  // the first write may still succeed
        g.aiInput = "Still there?";
        g.sendQuestion();
        g.assistantExchange.wait();
        g.pollExchange();
    }
    EXPECT_TRUE(g.connectionError);
    EXPECT_FALSE(g.aiInputEnabled);
}

}  // namespace
