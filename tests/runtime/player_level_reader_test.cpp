/*
 * Writes small JSON levels into a temporary project, loads them as the player does, and checks
 * which materials and sounds remain in the lists the player already had. The lists are passed by
 * pointer and are both input and output: they hold the current entries before the load and the
 * merged result after it. Success or failure is read from the failed and message members of the
 * loader, so tests check those before they trust the lists.
 */
#include <gtest/gtest.h>

#include "core/files/saveLoad.h"
#include "tests/core/files/project_fixture.h"

using fixture::TempDir;
using fixture::WriteFile;

namespace {

materialProp Named(const char* name) {
    materialProp m;
    m.name = name;
    return m;
}

// Reduces materials to their names in order, so one comparison covers content, order and count.
std::vector<std::string> Names(const std::vector<materialProp>& materials) {
    std::vector<std::string> names;
    for (const materialProp& m : materials) names.push_back(m.name);
    return names;
}

// The state of one load: its own project folder, loader and outputs, and lists filled in advance
// so that a kept entry can be told from a loaded one. Make a new one for each case, since a load
// changes the lists.
struct PlayerLoad {
    TempDir dir;
    saveLoad io;
    fixture::LevelOutputs out;
    std::vector<materialProp> materials{Named("M1"), Named("M2")};
    std::vector<std::string> sounds{"S1", "S2"};

    // A false flag passes a null pointer, as a caller without that list would. The level is stored
    // as Levels/L.json and loaded by its bare name.
    void Load(const std::string& text, bool passMaterials = true, bool passSounds = true) {
        WriteFile(dir.path() / "Levels" / "L.json", text);
        io.loadLevel(out.scene, dir.str(), "L", out.abi, out.shadowMap, out.objects, out.uiPath, out.fontPath,
                     passMaterials ? &materials : nullptr, passSounds ? &sounds : nullptr);
    }
};

}  // namespace

// Which materials and sounds a level leaves in the player, by what it holds and what was passed.
TEST(PlayerLevelReader, AbsentListsKeepTheCurrentOnes) {
    struct Case {
        std::string level;
        std::vector<materialProp> current;
        std::vector<std::string> materials;
        std::vector<std::string> sounds;
    };
    // A missing list keeps the current entries. A present one replaces them, even when empty:
    // sounds become empty, while materials fall back to one "Default", also when no entry is
    // usable, as with [5]. "Default" also appears when the level has no list and nothing was there
    // before. Materials inside a shape are merged by name: M2 is already known, so only N is
    // appended.
    const std::vector<Case> cases = {
        {R"({"shapes": []})", {Named("M1"), Named("M2")}, {"M1", "M2"}, {"S1", "S2"}},
        {R"({"shapes": [], "materials": []})", {Named("M1")}, {"Default"}, {"S1", "S2"}},
        {R"({"shapes": [], "materials": [5]})", {Named("M1")}, {"Default"}, {"S1", "S2"}},
        {R"({"shapes": [], "materials": [{"name": "L1"}], "sounds": []})", {Named("M1")}, {"L1"}, {}},
        {R"({"shapes": [], "sounds": ["T"]})", {}, {"Default"}, {"T"}},
        {R"({"shapes": [{"type": 12, "MatZones": {"3": []}, "materials": [{"name": "M2"}, {"name": "N"}]}]})",
         {Named("M1"), Named("M2")}, {"M1", "M2", "N"}, {"S1", "S2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        PlayerLoad p;
        p.materials = c.current;
        p.Load(c.level);
        ASSERT_FALSE(p.io.failed) << p.io.message;
        EXPECT_EQ(Names(p.materials), c.materials);
        EXPECT_EQ(p.sounds, c.sounds);
    }
    PlayerLoad zones;
    zones.Load(cases.back().level);
    // Zone 3 is assigned 2, the position of N in the merged list M1, M2, N, counted from 0.
    EXPECT_EQ(zones.out.scene.at(0).MatAssignments, (std::unordered_map<int32_t, int32_t>{{3, 2}}));
}

TEST(PlayerLevelReader, NullListsAreNeitherReadNorWritten) {
    PlayerLoad p;
    p.Load(R"({"shapes": [], "materials": [{"name": "L1"}], "sounds": ["T"], "ABI": "game.so"})", false, false);
    ASSERT_FALSE(p.io.failed) << p.io.message;
    EXPECT_EQ(Names(p.materials), (std::vector<std::string>{"M1", "M2"}));
    EXPECT_EQ(p.sounds, (std::vector<std::string>{"S1", "S2"}));
    // The rest of the level is still read when both lists are null.
    EXPECT_EQ(p.out.abi, "game.so");
}

TEST(PlayerLevelReader, FailedLoadKeepsEverything) {
    PlayerLoad p;
    // The lists are valid and differ from the current ones; only fontPath has the wrong type. One
    // bad field must therefore stop the whole load before any result is handed over.
    p.Load(R"({"shapes": [], "materials": [{"name": "L1"}], "sounds": ["T"], "fontPath": 5})");
    EXPECT_TRUE(p.io.failed);
    EXPECT_EQ(p.io.message, "Invalid level file: [json.exception.type_error.302] fontPath must be a string");
    EXPECT_EQ(Names(p.materials), (std::vector<std::string>{"M1", "M2"}));
    EXPECT_EQ(p.sounds, (std::vector<std::string>{"S1", "S2"}));
    // The other outputs, such as the scene and the paths, follow the same rule as the two lists.
    EXPECT_TRUE(p.out.Untouched());
}

// Start-up order: the object-init file's materials survive a start level without any.
TEST(PlayerLevelReader, ObjectInitThenStartLevel) {
    TempDir dir;
    const std::string project = (dir.path() / "Demo").string();
    // The file name is the project folder's name followed by OInit.json, so the two have to change
    // together.
    WriteFile(dir.path() / "Demo" / "DemoOInit.json",
              R"({"Materials": [{"name": "M1"}, {"name": "M2"}], "VShapes": [{"type": 1}], "sounds": ["s.wav"]})");
    WriteFile(dir.path() / "Demo" / "Levels" / "Start.json", R"({"shapes": [{"type": 0}]})");
    // One loader serves both loads, and the lists filled by the first are passed on to the second.
    saveLoad io;
    std::vector<shapeProp> templates, scene;
    std::vector<materialProp> materials;
    std::vector<std::string> sounds;
    io.loadOInit(templates, materials, sounds, project);
    ASSERT_FALSE(io.failed) << io.message;
    fixture::LevelOutputs out;
    io.loadLevel(scene, project, "Start", out.abi, out.shadowMap, out.objects, out.uiPath, out.fontPath, &materials,
                 &sounds);
    ASSERT_FALSE(io.failed) << io.message;
    EXPECT_EQ(Names(materials), (std::vector<std::string>{"M1", "M2"}));
    EXPECT_EQ(sounds, std::vector<std::string>{"s.wav"});
    // The shape of type 1 stays among the templates and the level's shape goes to the scene, so
    // neither load mixes the two.
    EXPECT_EQ(templates.at(0).type, 1);
    EXPECT_EQ(scene.size(), 1u);
}
