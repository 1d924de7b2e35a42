/*
 * Checks how saveLoad::saveLevel puts a level on disk: the exact JSON text, the names it takes,
 * and what is left behind when it refuses or a write fails. Level holds arguments that save
 * successfully; a test changes the parts it needs, saves into a temporary project and compares
 * io.failed, io.message and the files on disk. Where an old level has to survive a failure it is
 * put in place first, so damage shows up as changed bytes and a leftover new file as an extra
 * folder entry.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <limits>

#include "core/files/saveLoad.h"
#include "tests/core/files/project_fixture.h"

using fixture::ReadFile;
using fixture::TempDir;
using fixture::WriteFile;

namespace {

// A Cylinder with one vertex, one zone-less whole-shape material, and a few float forms.
shapeProp SmallShape() {
    shapeProp s;
    s.meshId = 7;
    // The bytes C3 BC are ü in UTF-8, and the saved text must hold them as they are, not as an
    // escape.
    s.name = "W\xc3\xbcrfel";
    s.type = 3;
    s.vert = {{0.1f, 1.0f, -0.45f, 1.0f}};
    s.indices = {0};
    s.VColors = {{1, 1, 1}};
    // Each value pins one number form: the sign of negative zero is kept, and floats are written
    // as the double they widen to, so 2e15f becomes 1.999999973982208e+15 and 1e-5f becomes
    // 9.999999747378752e-06.
    s.position = {-0.0f, 2e15f, 1e-5f};
    // The zone numbers ascend here as -1, 2, 10, but the text lists them as "-1", "10", "2",
    // because JSON object keys are strings and sort character by character.
    s.MatZones = {{-1, {}}, {2, {{0, 0, 0}}}, {10, {}}};
    s.MatAssignments = {{-1, 0}};
    return s;
}

// Sets no emission, metallic or roughness, so the 0.0, 0.0 and 0.5 in kSmallLevel are the defaults
// of materialProp; changing a default changes the expected text.
materialProp Red() {
    materialProp m;
    m.name = "Red";
    m.color = {1.0f, 0.5f, 0.0f};
    m.transparency = 1e-5f;
    return m;
}

// Arguments for one saveLevel call, with defaults that save without error. An empty shape list is
// a valid level, so tests that care only about names or files leave shapes alone.
struct Level {
    std::vector<shapeProp> shapes;
    std::string abi = "libGame.so";
    int32_t shadowMap = 1024;
    std::vector<int32_t> objects{1, 0};
    std::string uiPath = "ui.rml";
    std::string fontPath;
    std::vector<materialProp> materials{Red()};
    std::vector<std::string> sounds{"Sounds/a.wav"};

    // The caller passes io in and reads failed and message from it afterwards. fontPath follows
    // uiPath here but comes last in the arguments of saveLoad::levelText; both are strings, so
    // swapping them would still compile.
    void Save(saveLoad& io, const std::string& project, const std::string& name) const {
        io.saveLevel(shapes, project, name, abi, shadowMap, objects, uiPath, fontPath, materials, sounds);
    }
};

// Expected text for SmallShape in a default Level: four-space indent, no newline at the end, and
// keys in byte order, which puts capitals first (ABI, Objects, UIPath, then fontPath). Fields that
// SmallShape does not set, such as lightRange 10.0, show the defaults of shapeProp, so a changed
// default there must be matched here.
const char* kSmallLevel = R"({
    "ABI": "libGame.so",
    "Objects": [
        1,
        0
    ],
    "UIPath": "ui.rml",
    "fontPath": "",
    "materials": [
        {
            "TexPath": "",
            "color": [
                1.0,
                0.5,
                0.0
            ],
            "emission": 0.0,
            "metallic": 0.0,
            "name": "Red",
            "roughness": 0.5,
            "transparency": 9.999999747378752e-06
        }
    ],
    "shadowMapSize": 1024,
    "shapes": [
        {
            "MatAssignments": {
                "-1": 0
            },
            "MatZones": {
                "-1": [],
                "10": [],
                "2": [
                    [
                        0.0,
                        0.0,
                        0.0
                    ]
                ]
            },
            "UV": [],
            "VColors": [
                [
                    1.0,
                    1.0,
                    1.0
                ]
            ],
            "color": [
                1.0,
                1.0,
                1.0
            ],
            "gltfAnimationData": {
                "activeSceneIndex": -1,
                "animations": [],
                "bones": [],
                "nodes": [],
                "scenes": [],
                "skins": []
            },
            "indices": [
                0
            ],
            "lightDirection": [
                -0.44999998807907104,
                -0.75,
                -0.5
            ],
            "lightIntensity": 0.05000000074505806,
            "lightRange": 10.0,
            "mass": 0.0,
            "meshId": 7,
            "name": "Würfel",
            "physics": false,
            "position": [
                -0.0,
                1.999999973982208e+15,
                9.999999747378752e-06
            ],
            "rotation": [
                0.0,
                0.0,
                0.0
            ],
            "scale": [
                1.0,
                1.0,
                1.0
            ],
            "type": 3,
            "vert": [
                [
                    0.10000000149011612,
                    1.0,
                    -0.44999998807907104,
                    1.0
                ]
            ],
            "wrapType": 0
        }
    ],
    "sounds": [
        "Sounds/a.wav"
    ],
    "version": 0
})";

}  // namespace

TEST(LevelWriter, WritesTheDocumentByteForByte) {
    TempDir dir;
    Level level;
    level.shapes = {SmallShape()};
    saveLoad io;
    level.Save(io, dir.str(), "Main");
    ASSERT_FALSE(io.failed) << io.message;
    EXPECT_EQ(io.message, "");
    EXPECT_EQ(ReadFile(dir.path() / "Levels" / "Main.json"), kSmallLevel);
    for (const char* folder : {"Levels", "Textures", "Code", "Fonts"})
        EXPECT_TRUE(std::filesystem::is_directory(dir.path() / folder)) << folder;
}

TEST(LevelWriter, EmptySceneAndNameForms) {
    TempDir dir;
    saveLoad io;
    // A trailing separator names the same folder; the extension is always appended.
    Level level;
    // Level starts with one material, one sound and two objects; they are emptied to show that an
    // empty list is written as [] on one line.
    level.materials.clear();
    level.sounds.clear();
    level.objects.clear();
    level.uiPath.clear();
    level.abi.clear();
    level.Save(io, dir.str() + "/", "a.json");
    ASSERT_FALSE(io.failed) << io.message;
    EXPECT_EQ(ReadFile(dir.path() / "Levels" / "a.json.json"),
              "{\n    \"ABI\": \"\",\n    \"Objects\": [],\n    \"UIPath\": \"\",\n    \"fontPath\": \"\",\n"
              "    \"materials\": [],\n    \"shadowMapSize\": 1024,\n    \"shapes\": [],\n    \"sounds\": [],\n"
              "    \"version\": 0\n}");
    level.Save(io, dir.str(), "Level Ünï");
    EXPECT_FALSE(io.failed) << io.message;
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "Levels" / "Level Ünï.json"));
}

// Any name the file system allows with ".json" appended saves, saves again and reloads.
TEST(LevelWriter, LongestNamesSaveAndReload) {
    TempDir dir;
    // File names are commonly limited to 255 bytes: 250 plus the 5 of ".json" uses all of them,
    // and 239 leaves 11 spare. A temporary name made by lengthening the final one would not fit at
    // 250.
    for (size_t length : {239u, 250u}) {
        const std::string name = std::string(length, 'L');
        SCOPED_TRACE(length);
        Level level;
        saveLoad io;
        level.Save(io, dir.str(), name);
        ASSERT_FALSE(io.failed) << io.message;
        level.Save(io, dir.str(), name);
        ASSERT_FALSE(io.failed) << io.message;
        fixture::LevelOutputs out;
        out.Load(io, dir.str(), name);
        EXPECT_FALSE(io.failed) << io.message;
        EXPECT_EQ(out.scene.size(), level.shapes.size());
    }
    // Two names saved twice each give two entries, so replacing a level leaves no extra file
    // behind.
    EXPECT_EQ(fixture::Entries(dir.path() / "Levels").size(), 2u);
}

// Every refusal leaves an existing level byte for byte and no stray file beside it.
TEST(LevelWriter, RefusalsKeepTheOldFile) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::string project;  // "" means the temp project
        std::string name;
        // Null for rows that fail on the name or path alone; calling an empty std::function would
        // throw, hence the test before the call.
        std::function<void(Level&)> change;
        std::string message;
    };
    // Wraps an edit so that it hits only the last of three shapes. The first two are valid and
    // have another name, so a message naming Third proves that the check goes past the first
    // shape. The inner lambda keeps its own copy of edit, since it runs after third has returned.
    auto third = [](auto edit) {
        return [edit](Level& l) {
            l.shapes = {SmallShape(), SmallShape(), SmallShape()};
            l.shapes[2].name = "Third";
            edit(l.shapes[2]);
        };
    };
    const std::string nameRule = "Project name and level name must not be empty";
    // Rows cover name rules, geometry, finite values, encoding and opening the file. In the
    // encoding row "bad" takes indices 0 to 2, so the offending byte is reported at index 3,
    // counted within the name and not within the document.
    const std::vector<Case> cases = {
        {"empty level name", "", "", nullptr, nameRule},
        {"dot", "", ".", nullptr, nameRule},
        {"dot dot", "", "..", nullptr, nameRule},
        {"directory part", "", "a/b", nullptr, nameRule},
        {"trailing separator", "", "a/", nullptr, nameRule},
        {"absolute", "", "/a", nullptr, nameRule},
        {"empty project", "-", "Main", nullptr, nameRule},
        {"no vertex colours", "", "Main", third([](shapeProp& s) { s.VColors.clear(); }),
         "Cannot save shape with incomplete mesh geometry: Third"},
        {"no vertices", "", "Main", third([](shapeProp& s) { s.vert.clear(); }),
         "Cannot save shape with incomplete mesh geometry: Third"},
        {"no indices", "", "Main", third([](shapeProp& s) { s.indices.clear(); }),
         "Cannot save shape with incomplete mesh geometry: Third"},
        {"NaN position", "", "Main", third([nan](shapeProp& s) { s.position.y = nan; }),
         "Cannot save shape with non-finite values: Third"},
        {"infinite vertex", "", "Main", third([inf](shapeProp& s) { s.vert[0].w = inf; }),
         "Cannot save shape with non-finite values: Third"},
        {"infinite key time", "", "Main", third([inf](shapeProp& s) {
             s.animations.resize(1);
             s.animations[0].samplers.resize(1);
             s.animations[0].samplers[0].inputTimes = {0, -inf};
         }),
         "Cannot save shape with non-finite values: Third"},
        {"NaN bind matrix", "", "Main", third([nan](shapeProp& s) {
             s.bones.resize(1);
             s.bones[0].inverseBindMatrix[3][3] = nan;
         }),
         "Cannot save shape with non-finite values: Third"},
        {"NaN material", "", "Main", [nan](Level& l) { l.materials[0].roughness = nan; },
         "Cannot save material with non-finite values: Red"},
        {"invalid UTF-8", "", "Main", third([](shapeProp& s) { s.name = "bad\xff"; }),
         "Failed to serialize level file: [json.exception.type_error.316] invalid UTF-8 byte at index 3: 0xFF"},
        {"level path is a folder", "", "Folder", nullptr, "Failed to open level file for writing: Folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto levels = dir.path() / "Levels";
        WriteFile(levels / "Main.json", "old level");
        // A directory in the place of the target file makes the last row fail at opening. It is
        // made for each row, so the listing below expects it every time.
        std::filesystem::create_directories(levels / "Folder.json");
        Level level;
        level.shapes = {SmallShape()};
        if (c.change) c.change(level);
        saveLoad io;
        io.message = "stale";
        // Since "" already stands for the temporary project, "-" is the mark for a truly empty
        // project name.
        level.Save(io, c.project.empty() ? dir.str() : (c.project == "-" ? "" : c.project), c.name);
        EXPECT_TRUE(io.failed);
        EXPECT_EQ(io.message, c.message);
        EXPECT_EQ(ReadFile(levels / "Main.json"), "old level");
        EXPECT_EQ(fixture::Entries(levels), (std::vector<std::string>{"Folder.json", "Main.json"}));
    }
}

TEST(LevelWriter, FailedWriteKeepsTheOldFile) {
    TempDir dir;
    const auto file = dir.path() / "Levels" / "Main.json";
    WriteFile(file, "old level");
    Level level;
    level.shapes.assign(50, SmallShape());

    // A file-size limit makes the write itself fail part-way (EFBIG instead of the signal).
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default SIGXFSZ ends the process, which would take the whole test run with it.
    auto previous = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit drops. The hard limit stays, so the old value can be set again without
    // privileges.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    saveLoad io;
    level.Save(io, dir.str(), "Main");
    // The limit and the signal handling belong to the whole process, so both are put back before
    // the expectations and the second save.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_TRUE(io.failed);
    EXPECT_EQ(io.message, "Failed to write level file: Main");
    EXPECT_EQ(ReadFile(file), "old level");
    EXPECT_EQ(fixture::Entries(dir.path() / "Levels"), std::vector<std::string>{"Main.json"});

    // The same save without the limit replaces the file.
    level.Save(io, dir.str(), "Main");
    EXPECT_FALSE(io.failed) << io.message;
    EXPECT_NE(ReadFile(file), "old level");
}

TEST(LevelWriter, FolderThatCannotBeCreatedIsTheFileSystemError) {
    TempDir dir;
    WriteFile(dir.path() / "Levels", "a file where the folder belongs");
    Level level;
    saveLoad io;
    level.Save(io, dir.str(), "Main");
    EXPECT_TRUE(io.failed);
    // rfind with position 0 is a starts-with test; the rest of the text depends on the temporary
    // path and the system's wording.
    EXPECT_EQ(io.message.rfind("filesystem error: cannot create directories", 0), 0u) << io.message;
}

TEST(LevelWriter, SymlinkedLevelStaysALink) {
    TempDir dir;
    const auto real = dir.path() / "elsewhere.json";
    WriteFile(real, "old");
    std::filesystem::create_directories(dir.path() / "Levels");
    // Renaming a new file onto Main.json would replace the link itself with a regular file, so the
    // save has to reach the linked target, which lies outside Levels.
    std::filesystem::create_symlink(real, dir.path() / "Levels" / "Main.json");
    Level level;
    saveLoad io;
    level.Save(io, dir.str(), "Main");
    ASSERT_FALSE(io.failed) << io.message;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "Levels" / "Main.json"));
    EXPECT_NE(ReadFile(real).find("\"version\": 0"), std::string::npos);
}

// A write that fails part-way, after pieces of the text reached the new file: the old file stays
// and the new one goes.
TEST(LevelWriter, FileSizeLimitPartWayKeepsTheOldFile) {
    TempDir dir;
    const auto levels = dir.path() / "Levels";
    WriteFile(levels / "Main.json", "old level");
    Level level;
    level.shapes = {fixture::BigShape("A", 12000), fixture::BigShape("B", 12000), fixture::BigShape("C", 12000)};
    // The same text built in memory, first to prove its size and at the end to compare with the
    // file that the unlimited save writes.
    const std::string text = saveLoad::levelText({level.shapes, level.abi, level.shadowMap, level.objects,
                                                  level.uiPath, level.materials, level.sounds, level.fontPath});
    constexpr rlim_t kLimit = 3 << 20;
    // 3 << 20 is 3145728 bytes, so the text is over 6291456 and the limit is reached before half
    // of it is written.
    ASSERT_GT(text.size(), 2 * kLimit);

    const std::string outcome = fixture::WithFileSizeLimit(kLimit, [&] {
        saveLoad io;
        level.Save(io, dir.str(), "Main");
        return (io.failed ? "failed: " : "saved: ") + io.message;
    });
    EXPECT_EQ(outcome, "failed: Failed to write level file: Main");
    EXPECT_EQ(ReadFile(levels / "Main.json"), "old level");
    EXPECT_EQ(fixture::Entries(levels), std::vector<std::string>{"Main.json"});

    saveLoad io;
    level.Save(io, dir.str(), "Main");
    ASSERT_FALSE(io.failed) << io.message;
    EXPECT_EQ(ReadFile(levels / "Main.json"), text);
}

// The encoder refuses a name more than a piece into the text: the new file goes, the old stays.
TEST(LevelWriter, NameThatIsNoUtf8PartWayKeepsTheOldFile) {
    TempDir dir;
    const auto levels = dir.path() / "Levels";
    WriteFile(levels / "Main.json", "old level");
    Level level;
    // Measured before the bad name is added: these two shapes give more than 2097152 bytes and
    // come ahead of it in the array, so much of the text is already encoded when the bad byte is
    // met.
    level.shapes = {fixture::BigShape("A", 6000), fixture::BigShape("B", 6000)};
    ASSERT_GT(saveLoad::levelText({level.shapes, level.abi, level.shadowMap, level.objects, level.uiPath,
                                   level.materials, level.sounds, level.fontPath})
                  .size(),
              size_t{2} << 20);
    level.shapes.push_back(fixture::BigShape("bad\xff", 10));
    saveLoad io;
    level.Save(io, dir.str(), "Main");
    EXPECT_TRUE(io.failed);
    EXPECT_EQ(io.message,
              "Failed to serialize level file: [json.exception.type_error.316] invalid UTF-8 byte at index 3: 0xFF");
    EXPECT_EQ(ReadFile(levels / "Main.json"), "old level");
    EXPECT_EQ(fixture::Entries(levels), std::vector<std::string>{"Main.json"});
}
