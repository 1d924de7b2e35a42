#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <limits>

#include "core/files/file_read.h"
#include "core/files/saveLoad.h"
#include "tests/core/files/project_fixture.h"

using fixture::LevelOutputs;
using fixture::TempDir;
using fixture::WriteFile;
namespace fs = std::filesystem;

namespace {

// Loads a level text through the whole opener.
struct Loaded {
    saveLoad io;
    LevelOutputs out;
};

void LoadText(Loaded& l, const std::string& text) {
    TempDir dir;
    WriteFile(dir.path() / "Levels" / "L.json", text);
    l.out.Load(l.io, dir.str(), "L");
}

// One shape object with the given members added to a valid minimal cube.
std::string Level(const std::string& shapeMembers, const std::string& topMembers = "") {
    return "{" + topMembers + (topMembers.empty() ? "" : ",") + R"("shapes": [{"type": 0)" +
           (shapeMembers.empty() ? "" : ", " + shapeMembers) + "}]}";
}

const std::string kInvalid = "Invalid level file: ";
const std::string kType = "[json.exception.type_error.302] ";
const std::string kRange = "[json.exception.out_of_range.401] ";

}  // namespace

// Every refusal: the message and all outputs as they were.
TEST(LevelReader, RefusalsLeaveEveryOutput) {
    struct Case {
        std::string text;
        std::string message;  // after "Invalid level file: "
    };
    const std::vector<Case> cases = {
        {"", "[json.exception.parse_error.101] parse error at line 1, column 1: syntax error while parsing value - "
             "unexpected end of input; expected '[', '{', or a literal"},
        {"{\"shapes\": [", "[json.exception.parse_error.101] parse error at line 1, column 13: syntax error while "
                            "parsing value - unexpected end of input; expected '[', '{', or a literal"},
        {"{\"shapes\": [], \"ABI\": \"\xff\"}",
         "[json.exception.parse_error.101] parse error at line 1, column 24: syntax error while parsing value - "
         "invalid string: ill-formed UTF-8 byte; last read: '\"\xff'"},
        {"[]", kType + "Level file must contain a shapes array"},
        {"null", kType + "Level file must contain a shapes array"},
        {"{}", kType + "Level file must contain a shapes array"},
        {"{\"shapes\": {}}", kType + "Level file must contain a shapes array"},
        {"{\"shapes\": [5]}", kType + "Each shape must contain a type"},
        {"{\"shapes\": [{\"name\": \"x\"}]}", kType + "Each shape must contain a type"},
        {"{\"shapes\": [{\"type\": -1}]}", kRange + "Shape type is outside the supported range"},
        {"{\"shapes\": [{\"type\": 4294967295}]}", kRange + "Shape type is outside the supported range"},
        {"{\"shapes\": [{\"type\": \"Teapot\"}]}", kRange + "Unknown shape type: Teapot"},
        {"{\"shapes\": [{\"type\": 3.0}]}", kType + "type must be string, but is number"},
        {"{\"shapes\": [{\"type\": true}]}", kType + "type must be string, but is boolean"},
        {Level(R"("indices": [0, 1, "2"])"), kType + "type must be number, but is string"},
        {Level(R"("indices": [[0]])"), kType + "type must be number, but is array"},
        {Level(R"("position": [1, 2, null])"), kType + "type must be number, but is null"},
        {Level(R"("vert": [[0, 0, 0, {}]])"), kType + "type must be number, but is object"},
        {Level(R"("meshId": "7")"), kType + "type must be number, but is string"},
        {Level(R"("mass": "heavy")"), kType + "type must be number, but is string"},
        {Level(R"("wrapType": null)"), kType + "type must be number, but is null"},
        {Level(R"("physics": 1)"), kType + "type must be boolean, but is number"},
        {Level(R"("name": "B", "Name": 7)"), kType + "type must be string, but is number"},
        {Level(R"("name": false)"), kType + "type must be string, but is boolean"},
        {Level(R"("materials": [{"name": 1}])"), kType + "type must be string, but is number"},
        {Level("", R"("materials": [{"TexPath": []}])"), kType + "type must be string, but is array"},
        {Level("", R"("materials": [{"roughness": "x"}])"), kType + "type must be number, but is string"},
        {Level("", R"("ABI": 5)"), kType + "type must be string, but is number"},
        {Level("", R"("shadowMapSize": "big")"), kType + "type must be number, but is string"},
        {Level("", R"("Objects": 5)"), kType + "type must be array, but is number"},
        {Level("", R"("Objects": [1, "a"])"), kType + "type must be number, but is string"},
        {Level("", R"("sounds": "a.wav")"), kType + "Sounds must be an array"},
        {Level("", R"("sounds": ["a.wav", 3])"), kType + "type must be string, but is number"},
        {Level("", R"("fontPath": 5, "UIPath": "new.rml")"), kType + "fontPath must be a string"},
        {Level(R"("gltfAnimationData": {"nodes": [3]})"),
         "[json.exception.type_error.306] cannot use value() with number"},
        {Level(R"("gltfAnimationData": {"animations": [{"samplers": [{"inputTimes": "x"}]}]})"),
         kType + "type must be array, but is string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Loaded l;
        LoadText(l, c.text);
        EXPECT_TRUE(l.io.failed);
        EXPECT_EQ(l.io.message, kInvalid + c.message);
        EXPECT_TRUE(l.out.Untouched());
    }
}

TEST(LevelReader, NameRuleAndMissingFile) {
    TempDir dir;
    for (const char* name : {"", ".", "..", "../x", "a/b", "a/", "/a"}) {
        SCOPED_TRACE(name);
        saveLoad io;
        LevelOutputs out;
        out.Load(io, dir.str(), name);
        EXPECT_TRUE(io.failed);
        EXPECT_EQ(io.message, "Project name and level name must not be empty");
        EXPECT_TRUE(out.Untouched());
    }
    saveLoad io;
    LevelOutputs out;
    out.Load(io, "", "Main");
    EXPECT_EQ(io.message, "Project name and level name must not be empty");
    out.Load(io, dir.str(), "Missing");
    EXPECT_EQ(io.message, "Failed to open level file: " + (dir.path() / "Levels" / "Missing.json").string());
    EXPECT_TRUE(out.Untouched());
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Levels"));
}

TEST(LevelReader, NewLevelDefaults) {
    Loaded l;
    LoadText(l, R"({"ABI": "", "shadowMapSize": 1024, "shapes": [], "version": 0} trailing text {)");
    ASSERT_FALSE(l.io.failed) << l.io.message;
    EXPECT_TRUE(l.out.scene.empty());
    ASSERT_EQ(l.out.materials.size(), 1u);
    EXPECT_EQ(l.out.materials[0].name, "Default");
    EXPECT_EQ(l.out.materials[0].TexPath, "Textures/Default.png");
    EXPECT_EQ(l.out.objects, std::vector<int32_t>(9, 0));
    EXPECT_TRUE(l.out.sounds.empty());
    EXPECT_EQ(l.out.fontPath, "");
    EXPECT_EQ(l.out.abi, "");
    EXPECT_EQ(l.out.uiPath, "old.rml");
    EXPECT_EQ(l.out.shadowMap, 1024);

    Loaded kept;
    LoadText(kept, R"({"shapes": [], "UIPath": 5})");
    ASSERT_FALSE(kept.io.failed) << kept.io.message;
    EXPECT_EQ(kept.out.shadowMap, 333);
    EXPECT_EQ(kept.out.uiPath, "old.rml");
}

TEST(LevelReader, TopLevelLists) {
    struct Case {
        std::string top;
        size_t materials;
        std::string firstMaterial;
        std::vector<int32_t> objects;
    };
    const std::vector<Case> cases = {
        {R"("materials": [])", 1, "Default", std::vector<int32_t>(9, 0)},
        {R"("materials": [5])", 1, "Default", std::vector<int32_t>(9, 0)},
        {R"("materials": [{}, 5])", 1, "Default", std::vector<int32_t>(9, 0)},
        {R"("materials": {"name": "A"})", 1, "Default", std::vector<int32_t>(9, 0)},
        {R"("materials": [{}], "Objects": [3, 1])", 1, "", {3, 1, 0, 0, 0, 0, 0, 0, 0}},
        {R"("Objects": [1,2,3,4,5,6,7,8,9,10,11,12.9])", 1, "Default", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        Loaded l;
        LoadText(l, "{\"shapes\": [], " + c.top + "}");
        ASSERT_FALSE(l.io.failed) << l.io.message;
        ASSERT_EQ(l.out.materials.size(), c.materials);
        EXPECT_EQ(l.out.materials[0].name, c.firstMaterial);
        EXPECT_EQ(l.out.objects, c.objects);
    }
    Loaded l;
    LoadText(l, R"({"shapes": [], "materials": [{}]})");
    const materialProp& m = l.out.materials.at(0);
    EXPECT_EQ(m.TexPath, "");
    EXPECT_EQ(m.color, float3(1, 1, 1));
    EXPECT_EQ(m.roughness, 0.5f);
    EXPECT_EQ(m.metallic + m.emission + m.transparency, 0.0f);
}

// Tolerated deviations and conversions inside one shape.
TEST(LevelReader, ShapeValues) {
    Loaded a;
    LoadText(a, Level(R"("vert": [[0,0,0,1],[1,0,0,1],[1,1,0]], "VColors": [[1,0,0]], "indices": [0, 1, true, -1, 2.9],
                         "position": [1, 2], "rotation": [1, 2, 3], "mass": true, "lightRange": 2.5,
                         "Name": "A", "wrapType": 4294967297, "type": "Cylinder")"));
    ASSERT_FALSE(a.io.failed) << a.io.message;
    const shapeProp& s = a.out.scene.at(0);
    EXPECT_TRUE(s.vert.empty());
    EXPECT_TRUE(s.VColors.empty());
    EXPECT_EQ(s.indices, (std::vector<uint32_t>{0, 1, 1, 4294967295u, 2}));
    EXPECT_EQ(s.position, float3(0, 0, 0));
    EXPECT_EQ(s.rotation, float3(1, 2, 3));
    EXPECT_EQ(s.mass, 1.0f);
    EXPECT_EQ(s.lightRange, 2.5f);
    EXPECT_EQ(s.lightIntensity, 0.05f);
    EXPECT_EQ(s.lightDirection, float3(-0.45f, -0.75f, -0.5f));
    EXPECT_EQ(s.name, "A");
    EXPECT_EQ(s.wrapType, 1);
    EXPECT_EQ(s.type, 3);

    Loaded b;
    LoadText(b, Level(R"("vert": [[0,0,0,1],[1,0,0,1]], "VColors": [[1,0,0]], "type": 57, "name": "B", "Name": "A")"));
    ASSERT_FALSE(b.io.failed) << b.io.message;
    EXPECT_EQ(b.out.scene.at(0).VColors, (std::vector<float3>{{1, 1, 1}, {1, 1, 1}}));
    EXPECT_EQ(b.out.scene.at(0).type, 57);
    EXPECT_EQ(b.out.scene.at(0).name, "B");

    Loaded c;
    LoadText(c, Level(""));
    EXPECT_EQ(c.out.scene.at(0).name, "Unnamed Shape");
}

TEST(LevelReader, MeshIdsAreMappedToFreshOnes) {
    const std::string text = R"({"shapes": [{"type": 0, "meshId": 42}, {"type": 0, "meshId": 42},
                                           {"type": 0, "meshId": 0}, {"type": 0}, {"type": 0, "meshId": 1}]})";
    Loaded first;
    const uint64_t before = shapeProp::nextMeshId.load();
    LoadText(first, text);
    ASSERT_FALSE(first.io.failed) << first.io.message;
    const auto& s = first.out.scene;
    EXPECT_EQ(s[0].meshId, s[1].meshId);
    EXPECT_GE(s[0].meshId, before);
    EXPECT_NE(s[2].meshId, s[0].meshId);
    EXPECT_NE(s[3].meshId, s[2].meshId);
    EXPECT_NE(s[4].meshId, 1u);
    Loaded again;
    LoadText(again, text);
    EXPECT_GT(again.out.scene[0].meshId, s[4].meshId);
}

TEST(LevelReader, ZonesAndAssignments) {
    struct Case {
        std::string members;
        int32_t type;
        std::unordered_map<int32_t, std::vector<float3>> zones;
        std::unordered_map<int32_t, int32_t> assignments;
    };
    const std::vector<Case> cases = {
        {R"("MatZones": {"1": [[0, 0, 0]], "01": [[1, 1, 1]]})", 10, {{1, {{1, 1, 1}}}}, {}},
        {R"("MatZones": {"x": [], "2": [[0, "a", 0]], "99999999999": []})", 10, {}, {}},
        {R"("MatZones": {" -3abc": [[1, 2, 3], [4, 5]], "4": 7})", 10, {{-3, {}}, {4, {}}}, {}},
        {R"("MatAssignments": {"0": 1.0, "1": 2, "x": 3, "2": true})", 10, {}, {{1, 2}}},
        {R"("MatZones": {"0": [], "3": []}, "MatAssignments": {"3": 2, "0": 5})", 0, {}, {{-1, 5}}},
        {R"("MatZones": {"0": [], "3": []}, "MatAssignments": {"3": 2, "-1": 4})", 8, {}, {{-1, 4}}},
        {R"("MatZones": {"0": [], "3": []}, "MatAssignments": {"-1": -1})", 5, {}, {}},
        {R"("MatZones": {"0": [], "3": []}, "MatAssignments": {"3": 2, "0": 5})", 6, {{0, {}}, {3, {}}},
         {{3, 2}, {0, 5}}},
        {R"("MatZones": {"0": [], "3": []}, "MatAssignments": {"3": 2, "0": 5})", 12, {{0, {}}, {3, {}}},
         {{3, 2}, {0, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        Loaded l;
        LoadText(l, R"({"shapes": [{"type": )" + std::to_string(c.type) + ", " + c.members + "}]}");
        ASSERT_FALSE(l.io.failed) << l.io.message;
        EXPECT_EQ(l.out.scene.at(0).MatZones, c.zones);
        EXPECT_EQ(l.out.scene.at(0).MatAssignments, c.assignments);
    }
}

TEST(LevelReader, PerShapeMaterialsOfOlderFiles) {
    Loaded l;
    LoadText(l, R"({"materials": [{"name": "M0"}, {"name": "M1"}, {"name": "A", "TexPath": "a.png", "roughness": 0.9}],
                    "shapes": [{"type": 12, "MatZones": {"9": [], "4": []},
                                "materials": [{"name": "A", "TexPath": "a.png"}, {"name": "B"}, {"name": "C"}]},
                               {"type": 12, "materials": [{"name": "B"}, {"name": "D"}]},
                               {"type": 12, "MatAssignments": {"0": 0}, "materials": [{"name": "E"}]}]})");
    ASSERT_FALSE(l.io.failed) << l.io.message;
    const auto& m = l.out.materials;
    ASSERT_EQ(m.size(), 6u);
    EXPECT_EQ(m[3].name, "B");
    EXPECT_EQ(m[4].name, "C");
    EXPECT_EQ(m[5].name, "D");
    EXPECT_EQ(l.out.scene[0].MatAssignments, (std::unordered_map<int32_t, int32_t>{{4, 2}, {9, 4}}));
    EXPECT_EQ(l.out.scene[1].MatAssignments, (std::unordered_map<int32_t, int32_t>{{-1, 5}}));
    EXPECT_EQ(l.out.scene[2].MatAssignments, (std::unordered_map<int32_t, int32_t>{{0, 0}}));
}

TEST(LevelReader, ShapeTypeNamesIncludeImportedOnes) {
    const size_t size = ::type.Size();
    const int32_t imported = ::type.Append("robot.glb");
    Loaded l;
    LoadText(l, R"({"shapes": [{"type": "robot.glb"}, {"type": "Skybox"}]})");
    ::type.Truncate(size);
    ASSERT_FALSE(l.io.failed) << l.io.message;
    EXPECT_EQ(l.out.scene[0].type, imported);
    EXPECT_EQ(l.out.scene[1].type, 9);
}

TEST(LevelReader, HostileDocumentsFailCleanly) {
    const std::vector<std::string> texts = {
        std::string(200000, '[') ,
        "{\"shapes\": [" + std::string(100000, '[') + std::string(100000, ']') + "]}",
        "{\"shapes\": [{\"type\": 0, \"vert\": [[1e400, 0, 0, 1]]}]}",
        "{\"shapes\": [{\"type\": 0, \"indices\": [1e300, -1e300, 18446744073709551615, -9223372036854775808]}]}",
        "{\"shapes\": [{\"type\": 0, \"meshId\": 1e300, \"wrapType\": -1e30, \"vert\": [[3e38, 1e39, 0, 1]]}]}",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 60));
        Loaded l;
        LoadText(l, text);
        if (l.io.failed) {
            EXPECT_EQ(l.io.message.rfind(kInvalid, 0), 0u) << l.io.message;
            EXPECT_TRUE(l.out.Untouched());
        } else {
            for (const shapeProp& shape : l.out.scene) EXPECT_EQ(saveLoad::nonFiniteRefusal(shape), "");
            EXPECT_EQ(saveLoad::nonFiniteRefusal(l.out.materials), "");
        }
    }
}

// A number that only a double can hold would become infinity: every float field refuses it.
TEST(LevelReader, NumbersBeyondTheFloatRangeAreRefused) {
    const std::string refusal = kInvalid + "[json.exception.out_of_range.401] Number is outside the float range: ";
    const std::vector<std::string> texts = {
        Level(R"("vert": [[0, 1e39, 0, 1]])"),
        Level(R"("UV": [[0, -1e39]])"),
        Level(R"("VColors": [[1e39, 0, 0]])"),
        Level(R"("position": [0, 0, 1e39])"),
        Level(R"("rotation": [-1e39, 0, 0])"),
        Level(R"("scale": [1, 1e39, 1])"),
        Level(R"("lightIntensity": 1e39)"),
        Level(R"("mass": -1e39)"),
        Level("", R"("materials": [{"roughness": 1e39}])"),
        Level("", R"("materials": [{"color": [1, 1e39, 1]}])"),
        Level(R"("gltfAnimationData": {"nodes": [{"position": [0, 1e39, 0]}]})"),
        Level(R"("gltfAnimationData": {"animations": [{"samplers": [{"inputTimes": [0, 1e39]}]}]})"),
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        Loaded l;
        LoadText(l, text);
        EXPECT_TRUE(l.io.failed);
        EXPECT_EQ(l.io.message.rfind(refusal, 0), 0u) << l.io.message;
        EXPECT_TRUE(l.out.Untouched());
    }
    Loaded l;  // the largest float still loads
    LoadText(l, Level(R"("position": [3.4028234663852886e38, -3.4028234663852886e38, 0])"));
    ASSERT_FALSE(l.io.failed) << l.io.message;
    EXPECT_EQ(l.out.scene[0].position.x, std::numeric_limits<float>::max());
}

// A level path that is a folder or a FIFO fails in the reader's own words, at once.
TEST(LevelReader, OnlyRegularFilesAreRead) {
    TempDir dir;
    const fs::path levels = dir.path() / "Levels";
    fs::create_directories(levels / "Folder.json");
    ASSERT_EQ(mkfifo((levels / "Fifo.json").c_str(), 0600), 0);
    for (const char* name : {"Folder", "Fifo"}) {
        SCOPED_TRACE(name);
        saveLoad io;
        LevelOutputs out;
        out.Load(io, dir.str(), name);
        EXPECT_TRUE(io.failed);
        EXPECT_EQ(io.message, kInvalid + "not a regular file: " + (levels / (std::string(name) + ".json")).string());
        EXPECT_TRUE(out.Untouched());
    }
}

// A level file above its limit (a sparse file: nothing of it is read) fails in the reader's own
// words and leaves the outputs; one within the limit is read.
TEST(LevelReader, FilesAboveTheLimitAreRefusedBeforeTheyAreRead) {
    TempDir dir;
    const fs::path levels = dir.path() / "Levels";
    fs::create_directories(levels);
    const fs::path above = levels / "Above.json", within = levels / "Within.json";
    WriteFile(above, R"({"shapes": []})");
    fs::resize_file(above, fileLimits::kProjectFile + 1);
    WriteFile(within, R"({"shapes": [)");
    fs::resize_file(within, 4096);

    saveLoad io;
    LevelOutputs out;
    out.Load(io, dir.str(), "Above");
    EXPECT_TRUE(io.failed);
    EXPECT_EQ(io.message, kInvalid + "File too large: " + above.string());
    EXPECT_TRUE(out.Untouched());

    out.Load(io, dir.str(), "Within");  // read, and refused by the parser at its first zero byte
    EXPECT_TRUE(io.failed);
    EXPECT_EQ(io.message.find("File too large"), std::string::npos) << io.message;
    EXPECT_NE(io.message.find("parse error"), std::string::npos) << io.message;
}
