// The streamed level reader against the parsed document converted as before: over a table of
// texts and over mutated level and object-init texts, the exact pass and the fast pass must give
// the oracle's outputs (and draw as many mesh ids) or its very error.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files/saveLoad.h"
#include "tests/core/files/level_mutations.h"
#include "tests/core/files/level_paths.h"
#include "tests/core/files/project_fixture.h"
#include "tests/core/files/rigged_shape.h"

namespace fs = std::filesystem;
using levelEvents::Document;
using levelParse::Pass;
using levelParse::Start;

namespace {

// Readings hands out the address of this list, so it has to outlive every reading; the static
// local is built on the first call and kept until the program ends. Two named entries, one with a
// texture, make a kept list easy to tell from an empty or default one.
const std::vector<materialProp>& KeptMaterials() {
    static const std::vector<materialProp> kept = [] {
        std::vector<materialProp> m(2);
        m[0].name = "M1";
        m[1].name = "M2";
        m[1].TexPath = "b.png";
        return m;
    }();
    return kept;
}
const std::vector<std::string> kKeptSounds{"kept.wav"};

// The readers' starting points: the editor's, the player's (lists kept) and the object-init reader's.
struct Reading {
    const char* name;
    Document document;
    Start start;
};
// The starting values 333 and old.rml differ from those in the texts, so a value taken from the
// start can be told from one that was read. The two player readings differ in whether there are
// lists to keep. LargeLevelsReadAlike takes the first entry by index, so the editor's reading has
// to stay in front.
std::vector<Reading> Readings() {
    return {{"editor level", Document::Level, {333, "old.rml", saveLoad::MissingLists::Reset, nullptr, nullptr}},
            {"player level", Document::Level,
             {333, "old.rml", saveLoad::MissingLists::Keep, &KeptMaterials(), &kKeptSounds}},
            {"player level, no lists", Document::Level, {1024, "", saveLoad::MissingLists::Keep, nullptr, nullptr}},
            {"object-init", Document::ObjectInit, {}}};
}

struct Tally {
    size_t texts = 0;
    size_t fast = 0;
    size_t refused = 0;
};

// Both passes against the oracle; false (with the reason reported) when one differs.
bool Same(const std::string& text, const Reading& reading, const std::string& label, Tally& tally) {
    // Runs the oracle and the two passes one after another. Mesh ids come from a process-wide
    // counter that keeps rising, so an outcome holds the number drawn and the sharing between
    // shapes, not the ids themselves.
    const paths::Outcome oracle = paths::Oracle(text, reading.document, reading.start);
    const paths::Outcome exact = paths::Streamed(text, reading.document, reading.start, Pass::Exact);
    const paths::Outcome fast = paths::Streamed(text, reading.document, reading.start, Pass::Fast);
    ++tally.texts;
    tally.fast += fast.fast;
    // A successful outcome is a dumped object and begins with a brace, so the prefix identifies a
    // refusal.
    tally.refused += oracle.text.rfind("error ", 0) == 0;
    // Outcome's comparison leaves out the fast flag. A fast pass that falls back is therefore
    // accepted here as long as the result agrees, whereas an exact pass that reports a fast
    // reading is a failure.
    const bool same = exact == oracle && fast == oracle && !exact.fast;
    if (!same) {
        ADD_FAILURE() << label << " (" << reading.name << ")\ntext: " << text.substr(0, 3000) << "\noracle ("
                      << oracle.idsDrawn << " ids): " << oracle.text.substr(0, 3000) << "\nexact (" << exact.idsDrawn
                      << " ids): " << exact.text.substr(0, 3000) << "\nfast pass" << (fast.fast ? "" : " (fell back)")
                      << " (" << fast.idsDrawn << " ids): " << fast.text.substr(0, 3000);
    }
    return same;
}

// The members follow a type of 0, so a type among them is a repeated key: "type": 10 gives
// {"type": 0, "type": 10} and the later one counts. The members must not be empty, as the comma
// before them would then end the object.
std::string Shape(const std::string& members) { return R"({"shapes": [{"type": 0, )" + members + "}]}"; }

std::vector<std::string> HandMade() {
    // The opening and closing halves are separate so that a case can put the nesting inside a
    // member; the opening half is also used alone, as a text that ends 3000 levels deep.
    const std::string deep(3000, '[');
    const std::string deepEnd(3000, ']');
    return {
        // Documents that are not levels, and texts after the value.
        "", "   ", "null", "5", "\"x\"", "true", "[]", "{}", "{", "[1", "{\"shapes\": [", "{\"shapes\": []} trailing {",
        "{\"shapes\": []}{\"shapes\": 5}", "\xef\xbb\xbf{\"shapes\": []}", "{\"shapes\": []}\xff", "{\"shapes\": {}}",
        "{\"shapes\": 5, \"shapes\": []}", "{\"shapes\": [], \"shapes\": 5}", "{\"shapes\": [5]}",
        "{\"shapes\": [{\"name\": \"x\"}]}", "{\"shapes\": [[{\"type\": 0}]]}",
        // Shape types.
        Shape(R"("type": -1)"), Shape(R"("type": 4294967295)"), Shape(R"("type": "Teapot")"), Shape(R"("type": 3.0)"),
        Shape(R"("type": true)"), Shape(R"("type": "Cylinder")"), Shape(R"("type": 57)"), Shape(R"("type": -0)"),
        Shape(R"("type": null)"), Shape(R"("type": [0])"),
        // Conversions and refusals of the element readers.
        Shape(R"("indices": [0, 1, "2"])"), Shape(R"("indices": [[0]])"), Shape(R"("indices": [0, {}])"),
        Shape(R"("indices": [0, 1, true, -1, 2.9, 1e300, -1e300, 18446744073709551615, 18446744073709551616])"),
        Shape(R"("indices": 5)"), Shape(R"("indices": {"a": [1]})"), Shape(R"("position": [1, 2, null])"),
        Shape(R"("position": [1, 2])"), Shape(R"("position": [1, 2, 3, "x"])"), Shape(R"("vert": [[0, 0, 0, {}]])"),
        Shape(R"("vert": [[0, 0, 0, "a"], [1, 2]])"), Shape(R"("vert": [[1, 2], [0, 0, 0, "a"]])"),
        Shape(R"("vert": [[0, "a"]])"), Shape(R"("vert": [[0, 0, 0, [1]]])"), Shape(R"("vert": [[0, 0, 0, 1, [1]]])"),
        Shape(R"("vert": [5, [0, 0, 0, "a"]])"), Shape(R"("vert": [[0, 0, 0, "a"], 5])"), Shape(R"("vert": {"x": 1})"),
        Shape(R"("vert": null)"), Shape(R"("vert": [[0, 1e39, 0, 1]])"), Shape(R"("vert": [[-0, -0.0, 0, 1]])"),
        Shape(R"("vert": [[0,0,0,1],[1,0,0,1],[1,1,0]], "VColors": [[1,0,0]])"),
        Shape(R"("vert": [[0,0,0,1],[1,0,0,1]], "VColors": [[1,0,0]], "UV": [[0, 1], [true, false]])"),
        Shape(R"("UV": [[0, -1e39]])"), Shape(R"("VColors": [[1e39, 0, 0]])"), Shape(R"("mass": "heavy")"),
        Shape(R"("mass": true, "lightRange": 2.5, "lightIntensity": 4.9e-324)"), Shape(R"("wrapType": null)"),
        Shape(R"("wrapType": 4294967297, "meshId": -1)"), Shape(R"("meshId": "7")"), Shape(R"("meshId": 1e300)"),
        Shape(R"("physics": 1)"), Shape(R"("name": "B", "Name": 7)"), Shape(R"("Name": "A")"),
        Shape(R"("name": false)"), Shape(R"("name": "\u00e9\ud83d\ude00a\u0000b")"), Shape(R"("name": "\ud800")"),
        Shape(R"("name": "\udc00")"), Shape("\"name\": \"a\tb\""), Shape("\"name\": \"\xff\""),
        Shape(R"("materials": [{"name": 1}])"),
        // Repeated keys: the later member counts, with or without an error in the earlier one.
        Shape(R"("mass": "x", "mass": 1)"), Shape(R"("mass": 1, "mass": "x")"),
        Shape(R"("vert": [[0, 0, 0, "a"]], "vert": [[1, 1, 1, 1]])"),
        Shape(R"("vert": [[1, 1, 1, 1]], "vert": [[0, 0, 0, "a"]])"), Shape(R"("indices": ["a"], "indices": [1])"),
        Shape(R"("MatZones": {"1": [[0, "a", 0]], "1": [[1, 1, 1]]}, "type": 10)"),
        Shape(R"("MatZones": {"1": [[1, 1, 1]]}, "MatZones": 5, "type": 10)"),
        "{\"materials\": [{\"name\": 1}], \"materials\": [], \"shapes\": []}",
        // Which error comes first: the reader's order, not the text's; a syntax error before all.
        R"({"shapes": [{"physics": 1, "type": 0, "indices": ["a"]}]})",
        R"({"sounds": 5, "shapes": [{"type": 0, "mass": "x"}]})",
        R"({"shapes": [{"type": 0, "mass": "x"}], "materials": [{"name": 1}]})",
        R"({"materials": [{"name": 1}]})", R"({"shapes": [{"type": 0, "mass": "x"}]} garbage)",
        R"({"shapes": [{"type": 0, "mass": "x"}], "ABI": })", R"({"shapes": [{"type": 0, "indices": ["a"]}], 5})",
        R"({"shapes": [{"type": 0}, {"mass": 1}, {"type": 0, "mass": "x"}]})",
        R"({"shapes": [{"type": 0, "vert": [[0, 0, 0, "a"]]}, {"type": "Teapot"}]})",
        // Top-level members.
        R"({"shapes": [], "materials": [{"TexPath": []}]})", R"({"shapes": [], "materials": [{"roughness": "x"}]})",
        R"({"shapes": [], "materials": [{}, 5]})", R"({"shapes": [], "materials": {"name": "A"}})",
        R"({"shapes": [], "ABI": 5})", R"({"shapes": [], "shadowMapSize": "big"})", R"({"shapes": [], "Objects": 5})",
        "{\"shapes\": [], \"Objects\": [1, \"a\"]}", "{\"shapes\": [], \"Objects\": [1,2,3,4,5,6,7,8,9,10,11,12.9]}",
        "{\"shapes\": [], \"sounds\": \"a.wav\"}", "{\"shapes\": [], \"sounds\": [\"a.wav\", 3]}",
        "{\"shapes\": [], \"sounds\": []}", "{\"shapes\": [], \"fontPath\": 5, \"UIPath\": \"new.rml\"}",
        "{\"shapes\": [], \"UIPath\": 5}", "{\"ABI\": \"\", \"shadowMapSize\": 1024, \"shapes\": [], \"version\": 0}",
        // Zones and assignments.
        Shape(R"("type": 10, "MatZones": {"1": [[0, 0, 0]], "01": [[1, 1, 1]]})"),
        Shape(R"("type": 10, "MatZones": {"x": [], "2": [[0, "a", 0]], "99999999999": []})"),
        Shape(R"("type": 10, "MatZones": {" -3abc": [[1, 2, 3], [4, 5]], "4": 7})"),
        Shape(R"("type": 10, "MatZones": {"2": [[1, 2], [0, "a", 0]], "3": [[0, "a", 0], [1, 2]]})"),
        Shape(R"("type": 10, "MatZones": {"2": [[1e39, 0, 0]], "3": {}, "4": [[1, 2, 3, 4]]})"),
        Shape(R"("type": 10, "MatZones": [], "MatAssignments": {"0": 1.0, "1": 2, "x": 3, "2": true})"),
        Shape(R"("MatZones": {"0": [], "3": []}, "MatAssignments": {"3": 2, "0": 5})"),
        Shape(R"("type": 8, "MatZones": {"0": [], "3": []}, "MatAssignments": {"3": 2, "-1": 4})"),
        Shape(R"("type": 5, "MatAssignments": {"-1": -1})"),
        Shape(R"("type": 6, "MatZones": {"0": [], "3": []}, "MatAssignments": {"3": 2, "0": 5})"),
        // Older files: per-shape material lists.
        R"({"materials": [{"name": "M0"}, {"name": "A", "TexPath": "a.png", "roughness": 0.9}],
            "shapes": [{"type": 12, "MatZones": {"9": [], "4": []},
                        "materials": [{"name": "A", "TexPath": "a.png"}, {"name": "B"}, {"name": "C"}]},
                       {"type": 12, "materials": [{"name": "B"}, {"name": "D"}]},
                       {"type": 2, "MatAssignments": {"0": 0}, "materials": [{"name": "E"}]}]})",
        R"({"shapes": [{"type": 1, "materials": [{"name": "N"}]}]})",
        // Mesh ids.
        R"({"shapes": [{"type": 0, "meshId": 42}, {"type": 0, "meshId": 42}, {"type": 0, "meshId": 0},
                       {"type": 0}, {"type": 0, "meshId": 1}, {"type": 0, "meshId": true}]})",
        // The animation section.
        Shape(R"("gltfAnimationData": {"nodes": [3]})"),
        Shape(R"("gltfAnimationData": {"animations": [{"samplers": [{"inputTimes": "x"}]}]})"),
        Shape(R"("gltfAnimationData": {"activeSceneIndex": 2, "nodes": {}, "scenes": 5})"),
        Shape(R"("gltfAnimationData": [1])"), Shape(R"("gltfAnimationData": null)"),
        Shape(R"("gltfAnimationData": {"nodes": [{"rotation": [1, 2, 3], "matrix": [1, 2], "hasMatrix": false,
              "meshIndex": 2.7, "skinIndex": true, "parentIndex": 99, "children": [1, 2]}]})"),
        Shape(R"("gltfAnimationData": {"nodes": [{"rotation": [1, 2, 3, "x"]}]})"),
        Shape(R"("gltfAnimationData": {"nodes": [{"hasMatrix": 1}]})"),
        Shape(R"("gltfAnimationData": {"bones": [{"weights": [[5, 0.25], [6], 7, [8, 1, 0]],
              "inverseBindMatrix": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1]}]})"),
        Shape(R"("gltfAnimationData": {"bones": [{"weights": [[5, "a"]]}]})"),
        Shape(R"("gltfAnimationData": {"animations": [{"name": "c", "start": 1, "end": 2,
              "channels": [{"path": 5}, {"path": -1, "valuesPerKey": "x"}, {"path": 4, "pointerPath": "/a"}],
              "samplers": [{"interpolation": "STEP", "outputComponents": 3, "outputValues": [1, 2, 3]}]}]})"),
        Shape(R"("gltfAnimationData": {"animations": [{"channels": [{"path": 1, "pointerPath": 3}]}]})"),
        Shape(R"("gltfAnimationData": {"animations": [{"samplers": [5]}]})"),
        // Depth: skipped, kept and in a streamed list.
        "{\"shapes\": [], \"unknown\": " + deep + deepEnd + "}",
        "{\"shapes\": [], \"materials\": " + deep + deepEnd + "}",
        Shape("\"vert\": " + deep + deepEnd), Shape("\"MatZones\": {\"1\": " + deep + deepEnd + "}"),
        "{\"shapes\": [" + deep + deepEnd + "]}", deep,
        // Numbers the lexers may see differently.
        Shape(R"("mass": 1e400)"), Shape(R"("mass": -1e400)"), Shape(R"("mass": 1e-400)"),
        Shape(R"("mass": -9223372036854775809)"), Shape(R"("mass": 01)"), Shape(R"("mass": 1.)"),
        Shape(R"("mass": -)"), Shape(R"("mass": 3.4028235677973366e38)"),
        // Object-init documents.
        R"({"VShapes": [{"type": 0, "name": "T"}]})", R"({"VShapes": [{"type": 0}], "shapes": []})",
        R"({"VShapes": 5})", R"({"shapes": [], "Materials": [{"name": "M"}]})",
        R"({"shapes": [], "Materials": [{"name": "M"}], "materials": 5})", R"({"shapes": [], "Sounds": ["a"]})",
        R"({"shapes": [], "Sounds": 5})", R"({"shapes": [], "Sounds": ["a"], "sounds": []})", "\"\"", "false",
        "-0", "[{\"type\": 0}]",
    };
}

// A level as the writer writes it, with a rigged model, a light and a shape of older form.
std::string WrittenLevel() {
    saveLoad::LevelContents level;
    shapeProp cube;
    // The two escapes are the UTF-8 bytes of one letter; the second ends at bc because r is not a
    // hex digit.
    cube.name = "W\xc3\xbcrfel";
    // Negative zero, 2e15 and 1e-5 cover the sign of zero and magnitudes far from one. A lost sign
    // would show, because the outcomes are compared as dumped text and -0.0 dumps with its sign.
    cube.vert = {{0.1f, 1.0f, -0.45f, 1.0f}, {-0.0f, 2e15f, 1e-5f, 1}, {1, 2, 3, 1}};
    cube.indices = {0, 1, 2};
    cube.VColors = {{1, 1, 1}, {0.5f, 0, 1}, {0, 0, 0}};
    cube.UV = {{0, 1}, {1, 0}, {0.25f, 0.75f}};
    cube.MatAssignments = {{-1, 0}};
    cube.position = {-0.0f, 2, 3};
    shapeProp light;
    light.name = "Sun";
    light.type = kDLight;
    light.vert = cube.vert;
    light.indices = cube.indices;
    light.VColors = cube.VColors;
    // Sharing the cube's id makes Describe show 0, the index of the cube, for both; a reading that
    // gave the light an id of its own would show 2.
    light.meshId = cube.meshId;
    light.physics = true;
    light.mass = 2.5f;
    level.shapes = {cube, fixture::RiggedShape(), light};
    level.abi = "libGame.so";
    level.objects = {1, 0, 2};
    level.uiPath = "ui.rml";
    level.fontPath = "Fonts/a.ttf";
    level.materials.resize(2);
    level.materials[1].name = "Red";
    level.materials[1].color = {1, 0.5f, 0};
    level.sounds = {"Sounds/a.wav"};
    return saveLoad::levelText(level);
}

// Mutate parses its base text in about three of four draws without catching errors, so each entry
// has to be valid JSON. MutatedTextsReadAlike picks the base by a draw modulo the size of this
// list: adding a corpus file can give a mutation seed another base.
std::vector<std::string> Seeds() {
    const char* source = std::getenv("KX_SOURCE");
    // EXPECT rather than ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one. The run goes on with the built-in seeds and the test is still
    // marked as failed.
    EXPECT_NE(source, nullptr) << "KX_SOURCE names the source tree with the fuzz corpus";
    std::vector<std::string> seeds;
    if (source) {
        for (const char* folder : {"level_reader", "object_init"})
            for (const auto& entry : fs::directory_iterator(fs::path(source) / "tests/fuzz/corpus" / folder))
                seeds.push_back(fixture::ReadFile(entry.path()));
    }
    // Checked before the two built-in seeds are added, so it counts corpus files alone and catches
    // folders that have come up nearly empty.
    EXPECT_GE(seeds.size(), 5u);
    seeds.push_back(WrittenLevel());
    seeds.push_back(saveLoad::objectInitText({fixture::RiggedShape()}, std::vector<materialProp>(1), {"a.wav"}));
    return seeds;
}

}  // namespace

TEST(LevelReaderPaths, HandMadeTextsReadAlike) {
    Tally tally;
    // Same reports a difference itself, so its result is not needed and the loop goes on to the
    // remaining texts.
    for (const std::string& text : HandMade())
        for (const Reading& reading : Readings()) Same(text, reading, "hand-made text", tally);
    std::printf("hand-made: %zu readings, %zu refused, %zu by the fast pass\n", tally.texts, tally.refused,
                tally.fast);
    // Without this the test would still pass if the fast pass fell back on every text.
    EXPECT_GT(tally.fast, 0u);
}

// What the writer writes goes through the fast pass.
TEST(LevelReaderPaths, WrittenLevelsTakeTheFastPass) {
    const std::string text = WrittenLevel();
    for (const Reading& reading : Readings()) {
        // Same lets a fall-back through, so the flag is checked here on a reading of its own. The
        // level text has to take the fast pass under the object-init reading as well.
        const paths::Outcome fast = paths::Streamed(text, reading.document, reading.start, Pass::Fast);
        EXPECT_TRUE(fast.fast) << reading.name;
        Tally tally;
        Same(text, reading, "written level", tally);
    }
}

TEST(LevelReaderPaths, MutatedTextsReadAlike) {
    const std::vector<std::string> seeds = Seeds();
    const std::vector<Reading> readings = Readings();
    constexpr uint64_t kMutations = 6000;
    Tally tally;
    size_t failures = 0;
    // Stops after five differing texts; the check on the number of texts then fails too if the
    // loop ended early.
    for (uint64_t i = 0; i < kMutations && failures < 5; ++i) {
        const uint64_t seed = 0x6c6576656c696f00ull + i;
        // A second generator, started from a changed seed, chooses base and reading, because
        // Mutate starts its own from the plain seed and would otherwise repeat the same draws. To
        // rebuild a failing text from its printed seed, draw in this order: base first, reading
        // second.
        mutation::Random pick(seed ^ 0x5eed);
        const std::string& base = seeds[pick.Below(seeds.size())];
        const std::string text = mutation::Mutate(base, seed);
        const Reading& reading = readings[pick.Below(readings.size())];
        if (!Same(text, reading, "mutation seed " + std::to_string(seed), tally)) ++failures;
    }
    std::printf("mutations: %zu readings of %zu seeds, %zu refused, %zu by the fast pass\n", tally.texts,
                seeds.size(), tally.refused, tally.fast);
    EXPECT_EQ(tally.texts, kMutations);
    // Both outcomes must be well represented for the comparison to mean something.
    EXPECT_GT(tally.refused, kMutations / 5);
    // With 6000 texts the bounds are more than 1200 and fewer than 5400 refused, and more than 600
    // read by the fast pass. A change to the mutations that makes nearly all texts invalid, or
    // nearly none, fails here instead of weakening the comparison unnoticed.
    EXPECT_LT(tally.refused, kMutations * 9 / 10);
    EXPECT_GT(tally.fast, kMutations / 10);
}

// A level large enough for memory of its own, from a text and from its file through loadLevel.
TEST(LevelReaderPaths, LargeLevelsReadAlike) {
    saveLoad::LevelContents level;
    level.shapes = {fixture::BigShape("A", 9000), fixture::RiggedShape(), fixture::BigShape("B", 9000)};
    level.materials.resize(1);
    const std::string text = saveLoad::levelText(level);
    // Keeps the premise of the test: if the written form became shorter, the level could shrink
    // below 4194304 bytes and no longer count as large.
    ASSERT_GT(text.size(), size_t{4} << 20);
    const Reading editor = Readings()[0];
    Tally tally;
    EXPECT_TRUE(Same(text, editor, "large level", tally));
    EXPECT_EQ(tally.fast, 1u);

    fixture::TempDir dir;
    fixture::WriteFile(dir.path() / "Levels" / "Big.json", text);
    fixture::LevelOutputs out;
    saveLoad io;
    // Run measures the ids drawn as the change of the counter around this callback, so the load
    // has to happen inside it. The flag is left alone, so loaded.fast says nothing here and only
    // text and ids are compared.
    const paths::Outcome loaded = paths::Run(Document::Level, [&](bool&) {
        out.Load(io, dir.str(), "Big");
        EXPECT_FALSE(io.failed) << io.message;
        // The members are set by position, so this order has to follow the declaration of
        // LevelContents; uiPath and fontPath are both text, and a swap of the two would still
        // compile.
        return saveLoad::LevelContents{out.scene,     out.abi,       out.shadowMap, out.objects,
                                       out.uiPath,    out.materials, out.sounds,    out.fontPath};
    });
    const paths::Outcome oracle = paths::Oracle(text, Document::Level, {333, "old.rml"});
    EXPECT_EQ(loaded.text, oracle.text);
    EXPECT_EQ(loaded.idsDrawn, oracle.idsDrawn);
}
