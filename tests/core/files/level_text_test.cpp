// The streamed level text against the library's dump of the level document.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "core/files/saveLoad.h"
#include "tests/core/files/level_document.h"
#include "tests/core/files/project_fixture.h"
#include "tests/core/files/rigged_shape.h"

using fixture::ReadFile;
using fixture::TempDir;
using Level = saveLoad::LevelContents;

namespace {

// Where two texts part, with a little context, instead of megabytes of output.
std::string Difference(const std::string& a, const std::string& b) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    if (at == a.size() && at == b.size()) return "";
    const size_t from = at < 40 ? 0 : at - 40;
    return "texts differ at byte " + std::to_string(at) + ":\n  streamed: ..." + a.substr(from, 80) +
           "\n  document: ..." + b.substr(from, 80);
}

float Bits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Floats that exercise every branch of the number form.
const std::vector<float> kForms = {
    0.0f, -0.0f, 1.0f, -1.0f, 0.1f, -0.45f, 0.3f, 10.0f, 1e-4f, 9.9e-5f, 1e-5f, 1e15f, 9.99e14f, 2e15f,
    123456789.0f, 16777216.0f, 0.5f, 1.0f / 3.0f, FLT_MIN, -FLT_MIN, FLT_MAX, -FLT_MAX, FLT_TRUE_MIN,
    Bits(0x00000001u), Bits(0x007fffffu), Bits(0x3f800001u), 3.14159265f, 1e38f, 1e-38f, 65504.0f};

shapeProp Mesh(const std::string& name) {
    shapeProp s;
    s.meshId = 42;
    s.name = name;
    s.vert = {{0.1f, 1.0f, -0.45f, 1.0f}, {-0.5f, 0.5f, 0.5f, 1.0f}};
    s.indices = {0, 1, 0};
    s.VColors = {{1, 1, 1}, {0.25f, 0.5f, 0.75f}};
    return s;
}

// Every field of the shape object holding something other than its default.
shapeProp EveryField() {
    shapeProp s = Mesh("W\xc3\xbcrfel");
    s.meshId = std::numeric_limits<uint64_t>::max();
    s.type = -7;
    s.wrapType = 2;
    s.physics = true;
    s.mass = 2.5f;
    s.position = {-0.0f, 2e15f, 1e-5f};
    s.rotation = {0.1f, 45, -90};
    s.scale = {1e-4f, 9.9e-5f, 1e15f};
    s.color = {1.0f, 0.5f, 0.0f};
    s.lightDirection = {0.3f, -0.7f, 0.2f};
    s.lightIntensity = 0.05f;
    s.lightRange = 12.5f;
    s.UV = {{0.0f, 1.0f}};  // fewer than the vertices
    s.MatZones = {{-1, {}}, {2, {{0, 0, 0}, {1, 2, 3}}}, {10, {}}, {-20, {{0.1f, 0.2f, 0.3f}}},
                  {std::numeric_limits<int32_t>::min(), {}}};
    s.MatAssignments = {{-1, 0}, {2, 1}, {10, -3}, {std::numeric_limits<int32_t>::max(), 5}};
    s.indices = {0, 1, 0, std::numeric_limits<uint32_t>::max()};
    return s;
}

// An imported model with every kind of animation record, and empty ones beside them.
shapeProp Animated() {
    shapeProp s = fixture::RiggedShape();
    s.name = "Rig \xe2\x98\x83";
    s.nodes[1].name = "arm \"left\"";
    s.nodes.emplace_back();
    s.scenes.push_back({"", {}});
    s.skins.push_back({"Empty", -1, {}});
    s.bones.emplace_back();
    s.animations[0].start = 0.1f;
    s.animations[0].samplers.emplace_back();
    s.animations.emplace_back();
    return s;
}

materialProp Material(const std::string& name, const std::string& texture) {
    materialProp m;
    m.name = name;
    m.TexPath = texture;
    m.color = {0.1f, 0.2f, 1e-5f};
    m.roughness = 0.3f;
    m.metallic = 1;
    m.emission = 2e15f;
    m.transparency = -0.0f;
    return m;
}

// Vertices from a fixed random stream of finite float bit patterns across the whole range.
shapeProp RandomFloats() {
    shapeProp s = Mesh("random");
    std::mt19937 random(1234);
    s.vert.clear();
    s.VColors.clear();
    s.UV.clear();
    auto next = [&random] {
        float f;
        do f = Bits(static_cast<uint32_t>(random()));
        while (!std::isfinite(f));
        return f;
    };
    for (int i = 0; i < 2000; ++i) {
        s.vert.push_back({next(), next(), next(), next()});
        s.VColors.push_back({next(), next(), next()});
        s.UV.push_back({next(), next()});
    }
    for (size_t i = 0; i + 3 < kForms.size(); i += 3) s.VColors.push_back({kForms[i], kForms[i + 1], kForms[i + 2]});
    s.vert.resize(s.VColors.size(), {1, 2, 3, 4});
    return s;
}

}  // namespace

// Each level is streamed and written by the writer, and both equal the library's dump of
// the document built from the same level.
TEST(LevelText, EqualsTheDumpOfTheDocument) {
    struct Case {
        const char* what;
        std::function<void(Level&)> fill;
    };
    const std::vector<Case> cases = {
        {"empty level", [](Level& l) { l.shadowMap = 0; }},
        {"one plain shape", [](Level& l) { l.shapes = {Mesh("Cube")}; }},
        {"every shape field", [](Level& l) { l.shapes = {EveryField()}; }},
        {"animation section", [](Level& l) { l.shapes = {Animated(), Mesh("after")}; }},
        {"float forms",
         [](Level& l) {
             shapeProp s = Mesh("forms");
             s.vert.clear();
             s.VColors.clear();
             for (size_t i = 0; i + 4 <= kForms.size(); ++i)
                 s.vert.push_back({kForms[i], kForms[i + 1], kForms[i + 2], kForms[i + 3]});
             s.VColors.assign(s.vert.size(), {-0.0f, FLT_MAX, FLT_TRUE_MIN});
             l.shapes = {s};
         }},
        {"random floats", [](Level& l) { l.shapes = {RandomFloats()}; }},
        {"unicode and escaped texts",
         [](Level& l) {
             l.abi = "libSpiel \xc3\xa4\xc3\xb6\xc3\xbc.so";
             l.uiPath = "UI/\xe6\x97\xa5\xe6\x9c\xac.rml";
             l.fontPath = "Fonts/\"quoted\" \\ back\tslash\n\x01\x1f\x7f.ttf";
             l.shapes = {Mesh("\xf0\x9f\x8e\xae emoji"), Mesh(""), Mesh("ctrl\b\f\r")};
             l.sounds = {"Sounds/\xc3\xa9t\xc3\xa9.wav", "", "a\"b"};
             l.materials = {Material("\xd0\x9a\xd1\x80\xd0\xb0\xd1\x81\xd0\xbd\xd1\x8b\xd0\xb9", "Textures/\xc3\xa4.png")};
         }},
        {"materials, sounds and counters",
         [](Level& l) {
             l.shapes = {Mesh("a"), EveryField(), Mesh("c")};
             l.materials = {materialProp{}, Material("Red", ""), Material("Tex", "Textures/t.png")};
             l.sounds = {"Sounds/a.wav", "Sounds/b.ogg"};
             l.objects = {0, 1, -1, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
             l.shadowMap = 4096;
         }},
        {"empty lists inside a shape",
         [](Level& l) {
             shapeProp s = Mesh("bare");
             s.MatAssignments.clear();
             s.MatZones.clear();
             s.UV.clear();
             l.shapes = {s};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level level;
        level.abi = "libGame.so";
        level.uiPath = "ui.rml";
        c.fill(level);
        const std::string expected = saveLoad::serialize(oracle::LevelDocument(level));
        EXPECT_EQ(Difference(saveLoad::levelText(level), expected), "");

        ASSERT_EQ(saveLoad::levelRefusal(level.shapes, level.materials), "");
        TempDir dir;
        saveLoad io;
        io.saveLevel(level.shapes, dir.str(), "Main", level.abi, level.shadowMap, level.objects, level.uiPath,
                     level.fontPath, level.materials, level.sounds);
        ASSERT_FALSE(io.failed) << io.message;
        EXPECT_EQ(Difference(ReadFile(dir.path() / "Levels" / "Main.json"), expected), "");
    }
}

// Values the writer refuses still stream as the library writes them (null), and texts that
// are not UTF-8 raise the library's own error for the first such text in file order.
// The object-init file shares the shape encoder; its text equals the dump of its document.
TEST(LevelText, ObjectInitTextEqualsTheDumpOfTheDocument) {
    const std::vector<std::vector<shapeProp>> scenes = {{}, {Mesh("Cube")}, {EveryField(), Animated(), Mesh("c")}};
    const std::vector<materialProp> materials = {materialProp{}, Material("Red", ""), Material("Tex", "Textures/t.png")};
    for (const auto& shapes : scenes) {
        SCOPED_TRACE(shapes.size());
        for (const std::vector<std::string>& sounds : {std::vector<std::string>{}, {"Sounds/a.wav", "b"}}) {
            EXPECT_EQ(Difference(saveLoad::objectInitText(shapes, materials, sounds),
                                 saveLoad::serialize(oracle::ObjectInitDocument(shapes, materials, sounds))),
                      "");
        }
        TempDir dir;
        saveLoad io;
        io.saveOInit(shapes, materials, {}, dir.str());
        ASSERT_FALSE(io.failed) << io.message;
        EXPECT_EQ(ReadFile(saveLoad::objectInitPath(dir.str())),
                  saveLoad::serialize(oracle::ObjectInitDocument(shapes, materials, {})));
    }
}

TEST(LevelText, RefusedValuesAndBadTextsAsTheLibrary) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::function<void(Level&)> fill;
        std::string error;  // "" when the level streams
    };
    const std::string badByte = "[json.exception.type_error.316] invalid UTF-8 byte at index ";
    const std::vector<Case> cases = {
        {"non-finite vertex and position",
         [&](Level& l) {
             shapeProp s = Mesh("n");
             s.vert[0] = {nan, inf, -inf, 1};
             s.position.y = nan;
             s.MatZones = {{1, {{inf, 0, 0}}}};
             l.shapes = {s};
         },
         ""},
        {"non-finite animation values",
         [&](Level& l) {
             shapeProp s = Animated();
             s.animations[0].samplers[0].outputValues[2] = nan;
             s.bones[0].weights[0].weight = inf;
             l.shapes = {s};
         },
         ""},
        {"non-finite material",
         [&](Level& l) {
             l.materials = {Material("m", "")};
             l.materials[0].roughness = nan;
         },
         ""},
        {"shape name", [](Level& l) { l.shapes = {Mesh("ok"), Mesh("bad\xff")}; }, badByte + "3: 0xFF"},
        {"first bad text in file order wins",
         [](Level& l) {
             l.shapes = {Mesh("x\xfe")};
             l.sounds = {"\xfd"};
             l.fontPath = "ab\xff";
         },
         badByte + "2: 0xFF"},
        {"module name", [](Level& l) { l.abi = "\x80"; }, badByte + "0: 0x80"},
        {"sound", [](Level& l) { l.sounds = {"ok", "s\xc0\xaf"}; }, badByte + "1: 0xC0"},
        {"zone and assignment keys stay plain", [](Level& l) { l.shapes = {EveryField()}; }, ""},
        {"material texture", [](Level& l) { l.materials = {Material("m", "t\xff")}; }, badByte + "1: 0xFF"},
        {"animation node name",
         [](Level& l) {
             l.shapes = {Animated()};
             l.shapes[0].nodes[1].name = "n\xe2\x82";
         },
         "[json.exception.type_error.316] incomplete UTF-8 string; last byte: 0x82"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level level;
        c.fill(level);
        std::string streamed, streamError, dumped, dumpError;
        try {
            streamed = saveLoad::levelText(level);
        } catch (const nlohmann::json::exception& e) {
            streamError = e.what();
        }
        try {
            dumped = saveLoad::serialize(oracle::LevelDocument(level));
        } catch (const nlohmann::json::exception& e) {
            dumpError = e.what();
        }
        EXPECT_EQ(streamError, c.error);
        EXPECT_EQ(dumpError, c.error);
        EXPECT_EQ(Difference(streamed, dumped), "");
        if (c.error.empty()) {
            EXPECT_FALSE(streamed.empty());
        }
    }
}

// The text leaves the writer in pieces of about 1 MiB as it is made, the level's and the
// object-init file's alike, and the pieces make up the text the library writes.
TEST(LevelText, LeavesTheWriterInPiecesOfAboutAMebibyte) {
    Level level;
    level.shapes = {fixture::BigShape("A", 9000), fixture::RiggedShape(), fixture::BigShape("B", 9000)};
    level.materials.resize(2);
    const auto pieces = [](const std::function<void(const std::function<void(std::string_view)>&)>& write) {
        std::vector<std::string> out;
        write([&](std::string_view piece) { out.emplace_back(piece); });
        return out;
    };
    const std::vector<std::vector<std::string>> texts = {
        pieces([&](const auto& out) { saveLoad::levelText(level, out); }),
        pieces([&](const auto& out) { saveLoad::objectInitText(level.shapes, level.materials, {"a.wav"}, out); })};
    const std::vector<std::string> documents = {
        saveLoad::serialize(oracle::LevelDocument(level)),
        saveLoad::serialize(oracle::ObjectInitDocument(level.shapes, level.materials, {"a.wav"}))};
    for (size_t t = 0; t < texts.size(); ++t) {
        SCOPED_TRACE(t);
        const std::vector<std::string>& parts = texts[t];
        ASSERT_GE(parts.size(), 4u);
        std::string whole;
        for (size_t i = 0; i < parts.size(); ++i) {
            if (i + 1 < parts.size()) {
                EXPECT_LE(parts[i].size(), size_t{1} << 20);
                EXPECT_GE(parts[i].size(), (size_t{1} << 20) - 256);
            }
            whole += parts[i];
        }
        EXPECT_EQ(Difference(whole, documents[t]), "");
    }
}
