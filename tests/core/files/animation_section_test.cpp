/*
 * Tests how a shape's animation section is read from JSON and written back. One test takes a
 * rigged shape through two saves with a load between them; the others feed small sections straight
 * to the reader, or a plain shape to the writer. Together they fix where the reader is lenient and
 * where it throws: a container of the wrong kind or a list of the wrong length may be passed over,
 * while a wrongly typed value inside a record is an error.
 */
#include <gtest/gtest.h>

#include "core/files/saveLoad.h"
#include "tests/core/files/project_fixture.h"
#include "tests/core/files/rigged_shape.h"

using json = nlohmann::json;
using fixture::ReadFile;
using fixture::RiggedShape;
using fixture::TempDir;

namespace {

shapeProp ReadSection(const std::string& section) {
    shapeProp s;
    // The section is pasted in as text, so it must be valid JSON by itself; otherwise parse throws
    // before the reader is reached.
    saveLoad::readAnimationData(json::parse(R"({"gltfAnimationData": )" + section + "}"), s);
    return s;
}

// Gives the exception's text, or an empty string when the section was read without one, so a case
// that expects a message also fails if nothing is thrown.
std::string ReadError(const std::string& section) {
    try {
        ReadSection(section);
    } catch (const json::exception& e) {
        return e.what();
    }
    return "";
}

}  // namespace

// Written, read and written again: the same records and the same bytes.
TEST(AnimationSection, RoundTripsThroughALevelFile) {
    TempDir dir;
    std::vector<shapeProp> shapes{RiggedShape()};
    std::vector<materialProp> materials(2);
    saveLoad io;
    io.saveLevel(shapes, dir.str(), "Rig", "m.so", 2048, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, "ui.rml", "f.ttf",
                 materials, {"a.wav"});
    ASSERT_FALSE(io.failed) << io.message;
    // Kept in memory now, because the second save writes to the same path.
    const std::string first = ReadFile(dir.path() / "Levels" / "Rig.json");

    fixture::LevelOutputs out;
    out.Load(io, dir.str(), "Rig");
    ASSERT_FALSE(io.failed) << io.message;
    const shapeProp& s = out.scene.at(0);
    // Built afresh, so the comparison does not depend on `shapes` being unchanged by the save.
    const shapeProp expected = RiggedShape();
    EXPECT_EQ(s.activeSceneIndex, 0);
    ASSERT_EQ(s.nodes.size(), 2u);
    EXPECT_EQ(s.nodes[0].children, expected.nodes[0].children);
    EXPECT_EQ(s.nodes[0].rotation, expected.nodes[0].rotation);
    EXPECT_EQ(s.nodes[1].matrix, expected.nodes[1].matrix);
    EXPECT_TRUE(s.nodes[1].hasMatrix);
    EXPECT_EQ(s.nodes[1].skinIndex, 0);
    EXPECT_EQ(s.scenes.at(0).rootNodes, std::vector<uint32_t>{0});
    EXPECT_EQ(s.skins.at(0).boneIndices, std::vector<uint32_t>{0});
    EXPECT_EQ(s.bones.at(0).inverseBindMatrix, float4x4::Identity());
    ASSERT_EQ(s.bones[0].weights.size(), 2u);
    // 0.25 and 1.5 are exact in binary, so plain equality holds after the trip through text.
    EXPECT_EQ(s.bones[0].weights[0].weight, 0.25f);
    EXPECT_EQ(s.bones[0].weights[1].vertexIndex, 2u);
    const shapeAnimation& clip = s.animations.at(0);
    EXPECT_EQ(clip.end, 1.5f);
    EXPECT_EQ(clip.samplers.at(0).interpolation, "CUBICSPLINE");
    EXPECT_EQ(clip.samplers[0].outputValues, expected.animations[0].samplers[0].outputValues);
    ASSERT_EQ(clip.channels.size(), 2u);
    EXPECT_EQ(clip.channels[1].path, kPathPointer);
    EXPECT_EQ(clip.channels[1].pointerPath, "/nodes/0/translation");
    EXPECT_EQ(s.MatAssignments, expected.MatAssignments);
    EXPECT_EQ(out.objects.size(), 11u);

    // Saves what the load returned, not the original values, so anything lost in reading shows up
    // as a difference between the two files.
    io.saveLevel(out.scene, dir.str(), "Rig", out.abi, out.shadowMap, out.objects, out.uiPath, out.fontPath,
                 out.materials, out.sounds);
    ASSERT_FALSE(io.failed) << io.message;
    const std::string second = ReadFile(dir.path() / "Levels" / "Rig.json");
    // Only the mesh id is fresh after a load.
    const auto firstDoc = json::parse(first), secondDoc = json::parse(second);
    // Works on parsed copies so that the id can be taken out. json sorts its object keys, so this
    // compares names and values, not the order in which the files list them.
    json a = firstDoc, b = secondDoc;
    a["shapes"][0].erase("meshId");
    b["shapes"][0].erase("meshId");
    EXPECT_EQ(saveLoad::serialize(a), saveLoad::serialize(b));
}

TEST(AnimationSection, ReaderDefaultsAndToleratedForms) {
    // A section that is not an object counts as an empty one: no exception, no records and no
    // active scene.
    for (const char* section : {"[]", "\"x\"", "null", "{}"}) {
        SCOPED_TRACE(section);
        shapeProp s = ReadSection(section);
        EXPECT_EQ(s.activeSceneIndex, -1);
        EXPECT_TRUE(s.nodes.empty() && s.scenes.empty() && s.skins.empty() && s.bones.empty() && s.animations.empty());
    }
    EXPECT_EQ(ReadSection(R"({"activeSceneIndex": 2})").activeSceneIndex, 2);
    // The same leniency one level down: an object where the list of nodes belongs gives no nodes.
    EXPECT_TRUE(ReadSection(R"({"nodes": {"a": 1}})").nodes.empty());

    // A rotation of three numbers and a matrix short of sixteen are ignored as a whole, leaving
    // the defaults, not partly filled values. Indices convert as json converts numbers: 2.7
    // becomes 2 and true becomes 1. Parent 99 is kept although there are only two nodes, so the
    // reader does not check that index against the list.
    shapeProp n = ReadSection(R"({"nodes": [{"rotation": [1, 2, 3], "matrix": [1,1,1,1,1,1,1,1,1,1,1,1,1,1,1],
                                            "meshIndex": 2.7, "skinIndex": true, "parentIndex": 99}, {}]})");
    ASSERT_EQ(n.nodes.size(), 2u);
    EXPECT_EQ(n.nodes[0].rotation, float4(0, 0, 0, 1));
    EXPECT_EQ(n.nodes[0].matrix, float4x4());
    EXPECT_EQ(n.nodes[0].meshIndex, 2);
    EXPECT_EQ(n.nodes[0].skinIndex, 1);
    EXPECT_EQ(n.nodes[0].parentIndex, 99);
    EXPECT_EQ(n.nodes[1].scale, float3(1, 1, 1));

    // Only an entry that is an array of exactly two items is a weight. [6], 7 and [8, 1, 0] are
    // skipped without an error, which leaves the one for vertex 5.
    shapeProp b = ReadSection(R"({"bones": [{"weights": [[5, 0.25], [6], 7, [8, 1, 0]]}]})");
    ASSERT_EQ(b.bones.at(0).weights.size(), 1u);
    EXPECT_EQ(b.bones[0].weights[0].vertexIndex, 5u);
    EXPECT_EQ(b.bones[0].weights[0].weight, 0.25f);
    EXPECT_EQ(b.bones[0].inverseBindMatrix, float4x4());
    EXPECT_EQ(b.bones[0].nodeIndex, -1);

    // Paths 5 and -1 are unknown, so their channels are dropped and the remaining two move up:
    // channels[0] is the second one written here. An unknown interpolation name is kept as it
    // stands.
    shapeProp a = ReadSection(R"({"animations": [{"samplers": [{}, {"interpolation": "BOUNCY"}],
        "channels": [{"path": 5}, {"path": 1, "targetNodeIndex": 3}, {"path": -1}, {"path": 4, "pointerPath": "/x"}]}]})");
    const shapeAnimation& clip = a.animations.at(0);
    EXPECT_EQ(clip.samplers.at(0).interpolation, "LINEAR");
    EXPECT_TRUE(clip.samplers[0].inputTimes.empty());
    EXPECT_EQ(clip.samplers.at(1).interpolation, "BOUNCY");
    ASSERT_EQ(clip.channels.size(), 2u);
    EXPECT_EQ(clip.channels[0].path, kPathRotation);
    EXPECT_EQ(clip.channels[0].targetNodeIndex, 3);
    EXPECT_EQ(clip.channels[1].pointerPath, "/x");
}

// Playback makes a list of valuesPerKey values every frame: a channel that takes more values per
// key than its sampler holds at all is dropped as the file is read, as one of an unknown path is.
TEST(AnimationSection, ChannelsTakingMoreValuesThanTheirSamplerHoldsAreDropped) {
    // Sampler 0 holds six values and sampler 1 holds one. Of the channels on sampler 0, 3 and 6
    // values per key fit, while 7 and 2147483647 do not. On sampler 1, 1 fits and 4294967295 does
    // not; that number needs an unsigned comparison, since as a signed 32-bit value it would be -1
    // and pass. The last channel names no count and stays.
    shapeProp a = ReadSection(R"({"animations": [{
        "samplers": [{"inputTimes": [0, 1], "outputComponents": 3, "outputValues": [0, 0, 0, 1, 1, 1]},
                     {"inputTimes": [0], "outputValues": [1]}],
        "channels": [{"samplerIndex": 0, "targetNodeIndex": 0, "path": 0, "valuesPerKey": 2147483647},
                     {"samplerIndex": 0, "targetNodeIndex": 1, "path": 0, "valuesPerKey": 3},
                     {"samplerIndex": 0, "targetNodeIndex": 2, "path": 2, "valuesPerKey": 6},
                     {"samplerIndex": 0, "targetNodeIndex": 3, "path": 2, "valuesPerKey": 7},
                     {"samplerIndex": 1, "targetNodeIndex": 4, "path": 3, "valuesPerKey": 4294967295},
                     {"samplerIndex": 1, "targetNodeIndex": 5, "path": 3, "valuesPerKey": 1},
                     {"samplerIndex": 7, "targetNodeIndex": 6, "path": 1, "valuesPerKey": 2147483647},
                     {"samplerIndex": 0, "targetNodeIndex": 7, "path": 1}]}]})");
    const shapeAnimation& clip = a.animations.at(0);
    // Each channel's target node equals its place in the list above, so the targets show which
    // channels survived.
    std::vector<int> kept;
    for (const shapeAnimationChannel& c : clip.channels) kept.push_back(c.targetNodeIndex);
    // A sampler index out of range is kept as read: playback skips that channel anyway.
    EXPECT_EQ(kept, (std::vector<int>{1, 2, 5, 6, 7}));
    // The count equal to the sampler's total is kept unchanged, not reduced to fit.
    EXPECT_EQ(clip.channels[1].valuesPerKey, 6u);
}

// Error 306 comes from calling value() on something that is not an object, 302 from converting a
// value to the wrong type. The full texts are the json library's own, so a library update that
// rewords them changes these expectations. Conversion is not symmetrical: true is accepted as an
// index, but 1 is refused as a boolean.
TEST(AnimationSection, ReaderErrors) {
    const std::string type = "[json.exception.type_error.302] ";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"nodes": [1]})", "[json.exception.type_error.306] cannot use value() with number"},
        {R"({"scenes": [[]]})", "[json.exception.type_error.306] cannot use value() with array"},
        {R"({"animations": [{"channels": ["x"]}]})", "[json.exception.type_error.306] cannot use value() with string"},
        {R"({"nodes": [{"rotation": [0, 0, "a", 1]}]})", type + "type must be number, but is string"},
        {R"({"nodes": [{"hasMatrix": 1}]})", type + "type must be boolean, but is number"},
        {R"({"nodes": [{"name": 1}]})", type + "type must be string, but is number"},
        {R"({"nodes": [{"children": [0, null]}]})", type + "type must be number, but is null"},
        {R"({"bones": [{"weights": [[1, "heavy"]]}]})", type + "type must be number, but is string"},
        {R"({"animations": [{"samplers": [{"inputTimes": "x"}]}]})", type + "type must be array, but is string"},
        {R"({"animations": [{"samplers": [{"outputValues": [1, {}]}]}]})", type + "type must be number, but is object"},
        {R"({"animations": [{"channels": [{"path": "rotation"}]}]})", type + "type must be number, but is string"},
        {R"({"activeSceneIndex": "0"})", type + "type must be number, but is string"},
    };
    for (const auto& [section, message] : cases) {
        // Names the section in the failure output, as the message alone would not tell which case
        // it was.
        SCOPED_TRACE(section);
        EXPECT_EQ(ReadError(section), message);
    }
}

// All six keys are written even when there is nothing in them, with -1 for no active scene. The
// order is alphabetical because json sorts its keys; the text is indented by four spaces and has
// no final newline.
TEST(AnimationSection, WriterOfAPlainShape) {
    EXPECT_EQ(saveLoad::serialize(saveLoad::animationDataToJson(shapeProp{})),
              "{\n    \"activeSceneIndex\": -1,\n    \"animations\": [],\n    \"bones\": [],\n    \"nodes\": [],\n"
              "    \"scenes\": [],\n    \"skins\": []\n}");
}
