/*
 * Checks the files saveLoad keeps beside the levels: the settings file that names the start level,
 * new empty levels, and the object-init file with shape templates, materials and sounds. Two
 * styles of failure are covered. PSLReader, PSCreator and LCreator report and end the process, so
 * their failures run as death tests, while loadOInit and saveOInit set failed and message and must
 * leave the caller's lists or the old file as they were. Reading templates also fills the global
 * type list, which tests share, so the test that counts its entries first cuts it back.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sstream>

#include "core/files/file_read.h"
#include "core/files/saveLoad.h"
#include "gfx/image_decode.h"
#include "tests/core/files/project_fixture.h"

using fixture::ReadFile;
using fixture::TempDir;
using fixture::WriteFile;
namespace fs = std::filesystem;

namespace {

// Runs a fatal path with no dialog program to be found.
void Quietly() { setenv("PATH", "/nonexistent", 1); }

materialProp Named(const char* name) {
    materialProp m;
    m.name = name;
    return m;
}

}  // namespace

TEST(ProjectFiles, PathsFollowTheLastComponent) {
    EXPECT_EQ(saveLoad::projectSettingsPath("games/Demo"), fs::path("games/Demo/DemoPS.json"));
    EXPECT_EQ(saveLoad::objectInitPath("games/Demo"), fs::path("games/Demo/DemoOInit.json"));
    // With a trailing slash std::filesystem sees an empty last component, so the prefix vanishes:
    // games/Demo gives DemoPS.json, games/Demo/ gives PS.json in the same folder.
    EXPECT_EQ(saveLoad::projectSettingsPath("games/Demo/"), fs::path("games/Demo/PS.json"));
    EXPECT_EQ(saveLoad::objectInitPath("games/Demo/"), fs::path("games/Demo/OInit.json"));
    EXPECT_EQ(saveLoad::levelPath("games/Demo", "L"), fs::path("games/Demo/Levels/L.json"));
}

TEST(ProjectFiles, SettingsAndLevelCreator) {
    TempDir dir;
    const std::string project = (dir.path() / "Demo").string();
    // A level of this name already exists, so the call below shows that LCreator overwrites it
    // with an empty one.
    WriteFile(dir.path() / "Demo" / "Levels" / "Start.json", "old level");
    saveLoad io;
    io.LCreator(project, ErrorHandler{}, "Start");
    EXPECT_FALSE(io.failed);
    EXPECT_EQ(ReadFile(dir.path() / "Demo" / "Levels" / "Start.json"),
              "{\n    \"ABI\": \"\",\n    \"shadowMapSize\": 1024,\n    \"shapes\": [],\n    \"version\": 0\n}");
    // No DemoPS.json yet: creating a level does not write the settings file, which PSCreator adds
    // further down.
    EXPECT_EQ(fixture::Entries(dir.path() / "Demo"), (std::vector<std::string>{"Code", "Fonts", "Levels", "Textures"}));
    // The texture the Default material names comes with the project: white pixels.
    const std::string png = ReadFile(dir.path() / "Demo" / "Textures" / "Default.png");
    gfx::DecodedImage image;
    ASSERT_TRUE(gfx::DecodeImage(reinterpret_cast<const uint8_t*>(png.data()), png.size(), {}, image));
    EXPECT_EQ(image.format, gfx::TEX_FORMAT_RGBA8_UNORM);
    // Two by two pixels with four channels of one byte make 16 bytes, each 255 for opaque white.
    ASSERT_EQ(image.data.size(), 2u * 2u * 4u);
    for (uint8_t v : image.data) EXPECT_EQ(v, 255);
    // A second level leaves the project's own texture alone.
    WriteFile(dir.path() / "Demo" / "Textures" / "Default.png", "mine");
    io.LCreator(project, ErrorHandler{}, "Second");
    EXPECT_EQ(ReadFile(dir.path() / "Demo" / "Textures" / "Default.png"), "mine");

    io.PSCreator(project, ErrorHandler{}, "Start Ünï");
    EXPECT_EQ(ReadFile(dir.path() / "Demo" / "DemoPS.json"), "{\n    \"OLevel\": \"Start Ünï\"\n}");
    EXPECT_EQ(io.PSLReader(project, ErrorHandler{}), "Start Ünï");
}

TEST(ProjectFiles, SettingsTexts) {
    struct Case {
        std::string text;
        bool ok;
        std::string result;  // level or error
    };
    // The parser takes one JSON value from the stream and ignores what follows, so the first row
    // succeeds. An empty level name is accepted too. Valid JSON of the wrong shape gives the fixed
    // text, while broken syntax passes on the JSON library's own words.
    const std::vector<Case> cases = {
        {R"({"OLevel": "A"} and more)", true, "A"},
        {R"({"OLevel": ""})", true, ""},
        {R"({"OLevel": 3})", false, "Project settings file is corrupted"},
        {R"({})", false, "Project settings file is corrupted"},
        {R"(["OLevel"])", false, "Project settings file is corrupted"},
        {"", false, "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while parsing "
                    "value - unexpected end of input; expected '[', '{', or a literal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        std::string level, error;
        EXPECT_EQ(saveLoad::parseProjectSettings(in, level, error), c.ok);
        EXPECT_EQ(c.ok ? level : error, c.result);
    }
}

TEST(ProjectFilesDeathTest, FatalReports) {
    TempDir dir;
    const std::string project = dir.str();
    // EXPECT_EXIT runs the statement in a child process and matches the pattern against its
    // stderr, so neither the exit nor the changed PATH reaches this process. The comma operator
    // makes Quietly run first. Files are prepared out here, between the calls, and the child finds
    // them.
    EXPECT_EXIT((Quietly(), sl.PSLReader(project, ErrorHandler{})), testing::ExitedWithCode(1),
                "\\[Project Settings Read\\] FATAL ERROR: Can't open project settings");
    WriteFile(saveLoad::projectSettingsPath(project), R"({"OLevel": 3})");
    EXPECT_EXIT((Quietly(), sl.PSLReader(project, ErrorHandler{})), testing::ExitedWithCode(1),
                "\\[Project Settings Read\\] FATAL ERROR: Project settings file is corrupted");
    EXPECT_EXIT((Quietly(), sl.LCreator(project, ErrorHandler{}, "")), testing::ExitedWithCode(1),
                "\\[Level Creation\\] FATAL ERROR: Project name and level name must not be empty");
    // A directory in the file's place makes opening fail even for a privileged user, which taking
    // away write permission would not.
    fs::create_directories(dir.path() / "Levels" / "Taken.json");
    EXPECT_EXIT((Quietly(), sl.LCreator(project, ErrorHandler{}, "Taken")), testing::ExitedWithCode(1),
                "\\[Level Creation\\] FATAL ERROR: Can't create level file");
    // PSCreator does not create the project folder, so a missing one is fatal.
    EXPECT_EXIT((Quietly(), sl.PSCreator((dir.path() / "missing").string(), ErrorHandler{}, "A")),
                testing::ExitedWithCode(1), "\\[Project Settings Create\\] FATAL ERROR: Can't open project settings file");
}

// A settings path that is a folder or a FIFO ends in the reader's fatal report, without waiting.
TEST(ProjectFilesDeathTest, SettingsThatAreNoRegularFile) {
    TempDir dir;
    const std::string project = dir.str();
    const fs::path settings = saveLoad::projectSettingsPath(project);
    fs::create_directories(settings);
    EXPECT_EXIT((Quietly(), sl.PSLReader(project, ErrorHandler{})), testing::ExitedWithCode(1),
                "\\[Project Settings Read\\] FATAL ERROR: Can't read project settings: not a regular file: .*PS.json");
    // The directory has to go first, since mkfifo fails on an existing path. Opening a FIFO for
    // reading normally blocks until a writer comes, and none does here, so a reader that simply
    // opened it would hang the test.
    fs::remove(settings);
    ASSERT_EQ(mkfifo(settings.c_str(), 0600), 0);
    EXPECT_EXIT((Quietly(), sl.PSLReader(project, ErrorHandler{})), testing::ExitedWithCode(1),
                "\\[Project Settings Read\\] FATAL ERROR: Can't read project settings: not a regular file: .*PS.json");
}

TEST(ObjectInit, WrittenReadAndWrittenAgain) {
    TempDir dir;
    const std::string project = dir.str();
    std::vector<shapeProp> templates(2);
    templates[0].name = "Empty cube";  // templates may have no geometry
    templates[1].type = 10;
    templates[1].name = "Model";
    templates[1].vert = {{1, 2, 3, 1}};
    templates[1].VColors = {{0.5f, 0.5f, 0.5f}};
    // Zone 4 is assigned material index 1, which is B in the list below.
    templates[1].MatZones = {{4, {{1, 2, 3}}}};
    templates[1].MatAssignments = {{4, 1}};
    const std::vector<materialProp> materials{Named("A"), Named("B")};
    saveLoad io;
    io.saveOInit(templates, materials, {"s.wav"}, project);
    ASSERT_FALSE(io.failed) << io.message;
    const std::string first = ReadFile(saveLoad::objectInitPath(project));

    std::vector<shapeProp> shapes;
    std::vector<materialProp> readMaterials;
    std::vector<std::string> sounds;
    io.loadOInit(shapes, readMaterials, sounds, project);
    ASSERT_FALSE(io.failed) << io.message;
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[1].MatAssignments, templates[1].MatAssignments);
    EXPECT_EQ(readMaterials.size(), 2u);
    EXPECT_EQ(sounds, std::vector<std::string>{"s.wav"});
    // Puts the original mesh ids back before the second write, so the comparison does not depend
    // on the ids the reader hands out; another saved value that changed on the way would still
    // alter the text.
    shapes[0].meshId = templates[0].meshId;
    shapes[1].meshId = templates[1].meshId;
    io.saveOInit(shapes, readMaterials, sounds, project);
    EXPECT_EQ(ReadFile(saveLoad::objectInitPath(project)), first);
}

TEST(ObjectInit, DocumentsAndTheirOutcome) {
    const std::string type = "[json.exception.type_error.302] ";
    struct Case {
        std::string text;
        std::string message;  // "" for success
        // For a failing row the last three fields hold the values the lists start with, because a
        // failed load must change none of them.
        std::vector<std::string> materials;
        std::vector<std::string> sounds;
        std::vector<int32_t> types;
    };
    // VShapes, Materials and Sounds are accepted as other spellings, and shapes wins when both
    // forms are present, so the second row yields type 3. Without materials the list becomes a
    // single Default; without sounds it is empty. In the row with sounds [1] the shapes are fine,
    // yet they are not handed over either: loading is all or nothing. The rows with 100000 nested
    // arrays must end in an ordinary error and not exhaust the stack.
    const std::vector<Case> cases = {
        {R"({"VShapes": [{"type": 2}], "Materials": [{"name": "M"}], "Sounds": ["a"]})", "", {"M"}, {"a"}, {2}},
        {R"({"VShapes": [{"type": 2}], "shapes": [{"type": 3}]})", "", {"Default"}, {}, {3}},
        {R"({"shapes": []})", "", {"Default"}, {}, {}},
        {"[]", "Invalid Object Init file: [json.exception.type_error.305] cannot use operator[] with a string "
               "argument with array", {"old"}, {"old.wav"}, {7}},
        {"null", "Invalid Object Init file: " + type + "Level file must contain a shapes array", {"old"}, {"old.wav"}, {7}},
        {R"({"shapes": [{"type": 0}], "sounds": [1]})", "Invalid Object Init file: " + type +
             "type must be string, but is number", {"old"}, {"old.wav"}, {7}},
        {"{\"shapes\": [" + std::string(100000, '[') + std::string(100000, ']') + "]}",
         "Invalid Object Init file: " + type + "Each shape must contain a type", {"old"}, {"old.wav"}, {7}},
        {"{\"VShapes\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
         "Invalid Object Init file: " + type + "Each shape must contain a type", {"old"}, {"old.wav"}, {7}},
    };
    for (const Case& c : cases) {
        // The nested rows are over 200000 characters long, so only the start goes into the trace.
        SCOPED_TRACE(c.text.substr(0, 80));
        TempDir dir;
        WriteFile(saveLoad::objectInitPath(dir.str()), c.text);
        std::vector<shapeProp> shapes(1);
        shapes[0].type = 7;
        std::vector<materialProp> materials{Named("old")};
        std::vector<std::string> sounds{"old.wav"};
        saveLoad io;
        io.loadOInit(shapes, materials, sounds, dir.str());
        EXPECT_EQ(io.failed, !c.message.empty());
        EXPECT_EQ(io.message, c.message);
        std::vector<std::string> names;
        for (const materialProp& m : materials) names.push_back(m.name);
        EXPECT_EQ(names, c.materials);
        EXPECT_EQ(sounds, c.sounds);
        std::vector<int32_t> types;
        for (const shapeProp& s : shapes) types.push_back(s.type);
        EXPECT_EQ(types, c.types);
    }
}

// An object-init file above its limit (sparse: nothing of it is read) is refused in the reader's
// words and leaves the lists.
TEST(ObjectInit, FileAboveTheLimitIsRefusedBeforeItIsRead) {
    TempDir dir;
    const fs::path path = saveLoad::objectInitPath(dir.str());
    WriteFile(path, R"({"shapes": [], "materials": [], "sounds": []})");
    fs::resize_file(path, fileLimits::kProjectFile + 1);
    std::vector<shapeProp> shapes(1);
    std::vector<materialProp> materials(2);
    std::vector<std::string> sounds{"x"};
    saveLoad io;
    io.loadOInit(shapes, materials, sounds, dir.str());
    EXPECT_TRUE(io.failed);
    EXPECT_EQ(io.message, "Invalid Object Init file: File too large: " + path.string());
    EXPECT_EQ(shapes.size() + materials.size() + sounds.size(), 4u);
}

// A project settings file above its limit ends in the reader's fatal report, unread.
TEST(ProjectFilesDeathTest, SettingsAboveTheLimit) {
    TempDir dir;
    const std::string project = dir.str();
    const fs::path settings = saveLoad::projectSettingsPath(project);
    // This text has no OLevel, so parsing it would end in the report of a corrupted file; the size
    // message therefore shows that the size is checked first.
    WriteFile(settings, R"({"startLevel": "Main"})");
    fs::resize_file(settings, fileLimits::kSettings + 1);
    EXPECT_EXIT((Quietly(), sl.PSLReader(project, ErrorHandler{})), testing::ExitedWithCode(1),
                "\\[Project Settings Read\\] FATAL ERROR: Can't read project settings: File too large: .*PS.json");
}

TEST(ObjectInit, ProjectWithoutTheFileAndEmptyNames) {
    TempDir dir;
    std::vector<shapeProp> shapes(1);
    std::vector<materialProp> materials(2);
    std::vector<std::string> sounds{"x"};
    saveLoad io;
    // A missing file is no error: the load succeeds and keeps the lists the caller passed in.
    io.loadOInit(shapes, materials, sounds, dir.str());
    EXPECT_FALSE(io.failed);
    EXPECT_EQ(shapes.size() + materials.size() + sounds.size(), 4u);
    io.loadOInit(shapes, materials, sounds, "");
    EXPECT_EQ(io.message, "Project name must not be empty");
    io.saveOInit(shapes, materials, sounds, "");
    EXPECT_EQ(io.message, "Project name must not be empty");
    // C3 opens a two-byte sequence and the name ends there, so the encoder calls the string
    // incomplete and not, as for a byte like FF, invalid.
    shapes[0].name = "bad\xc3";
    io.saveOInit(shapes, materials, sounds, dir.str());
    EXPECT_EQ(io.message, "Failed to serialize Object Init file: [json.exception.type_error.316] incomplete UTF-8 "
                          "string; last byte: 0xC3");
    EXPECT_FALSE(fs::exists(saveLoad::objectInitPath(dir.str())));
    shapes[0].name = "Lamp";
    shapes[0].lightRange = std::numeric_limits<float>::infinity();
    io.saveOInit(shapes, materials, sounds, dir.str());
    EXPECT_EQ(io.message, "Cannot save shape with non-finite values: Lamp");
}

TEST(ObjectInit, FilesThatCannotBeUsedLeaveTheLists) {
    TempDir dir;
    const fs::path path = saveLoad::objectInitPath(dir.str());
    struct Case {
        std::string name;
        // Returns void because ASSERT_EQ, used in one of the lambdas, returns without a value on
        // failure.
        std::function<void()> make;
        std::string message;
    };
    // 1e39 fits a double but not a float, whose largest value is about 3.4e38, so the JSON parses
    // and the narrowing is refused. 2000000000 still fits int32_t (up to 2147483647), so that row
    // tests the range of types, not integer overflow. The type list grows to the highest number
    // read, so an unbounded type would mean an enormous list.
    const std::vector<Case> cases = {
        {"folder", [&] { fs::create_directories(path); }, "Invalid Object Init file: not a regular file: " + path.string()},
        {"fifo", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
         "Invalid Object Init file: not a regular file: " + path.string()},
        {"beyond float", [&] { WriteFile(path, R"({"shapes": [{"type": 0, "scale": [1, 1e39, 1]}]})"); },
         "Invalid Object Init file: [json.exception.out_of_range.401] Number is outside the float range: 1e+39"},
        {"huge type", [&] { WriteFile(path, R"({"shapes": [{"type": 2000000000}]})"); },
         "Invalid Object Init file: [json.exception.out_of_range.401] Shape type is outside the supported range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder or FIFO from the row before would be in the way of the next one; remove_all
        // also accepts a path that does not exist, as in the first row.
        fs::remove_all(path);
        c.make();
        std::vector<shapeProp> shapes(1);
        std::vector<materialProp> materials{Named("old")};
        std::vector<std::string> sounds{"old.wav"};
        saveLoad io;
        io.loadOInit(shapes, materials, sounds, dir.str());
        EXPECT_TRUE(io.failed);
        EXPECT_EQ(io.message, c.message);
        EXPECT_EQ(shapes.size(), 1u);
        EXPECT_EQ(materials[0].name, "old");
        EXPECT_EQ(sounds, std::vector<std::string>{"old.wav"});
    }
}

// Imported templates read back keep their types apart from the next import's.
TEST(ObjectInit, TemplateTypesAreRegistered) {
    TempDir dir;
    WriteFile(saveLoad::objectInitPath(dir.str()),
              R"({"shapes": [{"type": 0}, {"type": 12, "name": "Robot"}, {"type": 10, "name": "Tree"}]})");
    std::vector<shapeProp> shapes;
    std::vector<materialProp> materials;
    std::vector<std::string> sounds;
    saveLoad io;
    // The list is global and an earlier test in this process may have registered templates, as the
    // round trip above does with type 10. Cutting it to the first ten entries gives a known start.
    type.Truncate(10);
    io.loadOInit(shapes, materials, sounds, dir.str());
    ASSERT_FALSE(io.failed) << io.message;
    // The highest type is 12, so the list grows to 12 + 1 entries, although 12 comes before 10 in
    // the file. No template has type 11, so its entry stays blank, and type 0 adds nothing.
    EXPECT_EQ(type.Size(), 13u);
    EXPECT_EQ(type.At(10), "Tree");
    EXPECT_EQ(type.At(12), "Robot");
    EXPECT_EQ(type.At(11), "");
    EXPECT_EQ(type.At(9), "Skybox");
    io.loadOInit(shapes, materials, sounds, dir.str());  // a second read adds nothing
    EXPECT_EQ(type.Size(), 13u);
    // Keeps Robot and Tree out of the shared list for tests that run later.
    type.Truncate(10);
}

// A write that fails part-way, after pieces reached the new file, and a template name the
// encoder refuses more than a piece into the text: the old file stays, the new one goes.
TEST(ObjectInit, WritesThatFailPartWayKeepTheOldFile) {
    TempDir dir;
    const std::string project = dir.str();
    const fs::path path = saveLoad::objectInitPath(project);
    const std::vector<materialProp> materials{Named("A")};
    std::vector<shapeProp> templates{fixture::BigShape("A", 12000), fixture::BigShape("B", 12000)};
    // 2 << 20 is 2097152 bytes, so the text exceeds 4194304 and the write stops before half of it
    // is out.
    constexpr rlim_t kLimit = 2 << 20;
    ASSERT_GT(saveLoad::objectInitText(templates, materials, {}).size(), 2 * kLimit);

    struct Case {
        std::string name;
        rlim_t limit;  // 0 for none
        // Empty adds no shape; otherwise a small one with this name goes last, behind two large
        // ones, so encoding is well under way when it is reached.
        std::string badName;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"file size limit", kLimit, "", "Failed to write Object Init file: " + path.string()},
        {"name that is no UTF-8", 0, "C\xc3",
         "Failed to serialize Object Init file: [json.exception.type_error.316] incomplete UTF-8 string; last byte: "
         "0xC3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(path, "old templates");
        std::vector<shapeProp> shapes = templates;
        if (!c.badName.empty()) shapes.push_back(fixture::BigShape(c.badName, 10));
        // Uses a new saveLoad on each call and returns the outcome as one string, so the same
        // lambda serves with the size limit and without.
        const auto save = [&] {
            saveLoad io;
            io.saveOInit(shapes, materials, {}, project);
            return (io.failed ? "failed: " : "saved: ") + io.message;
        };
        EXPECT_EQ(c.limit ? fixture::WithFileSizeLimit(c.limit, save) : save(), "failed: " + c.message);
        EXPECT_EQ(ReadFile(path), "old templates");
        // The project folders are created even though the save fails. The file is named after the
        // temporary folder, so its place in the order is known only at run time and the list has
        // to be sorted before it is compared.
        std::vector<std::string> entries{"Code", "Fonts", "Levels", "Textures", path.filename().string()};
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(fixture::Entries(dir.path()), entries);
    }
}
