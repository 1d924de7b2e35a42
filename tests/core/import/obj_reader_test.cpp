// The OBJ line reader on small hand-made texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/files/saveLoad.h"
#include "core/import/obj_reader.h"
#include "tests/core/import/import_expect.h"

using meshImport::MeshData;
using meshImport::ReadObj;

namespace {

const char* kQuad = "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n";

TEST(ObjIndex, Conversions) {
    struct Case {
        const char* text;
        uint64_t count;
        bool ok;
        int64_t index;
    };
    const Case cases[] = {
        {"1", 3, true, 0},      {"3", 3, true, 2},     {"+2", 3, true, 1},   {"-1", 3, true, 2},
        {"-3", 3, true, 0},     {"4", 3, false, 0},    {"-4", 3, false, 0},  {"0", 3, false, 0},
        {"", 3, false, 0},      {"1", 0, false, 0},    {"x", 3, false, 0},   {"1x", 3, false, 0},
        {"+-1", 3, false, 0},   {"99999999999999999999", 3, false, 0},       {"-9223372036854775808", 3, false, 0},
    };
    for (const Case& c : cases) {
        int64_t out = -7;
        EXPECT_EQ(meshImport::parseObjIndex(c.text, c.count, out), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(out, c.index) << c.text;
        }
    }
}

TEST(ObjReader, QuadIsFanTriangulated) {
    MeshData m;
    ASSERT_TRUE(ReadObj(std::string(kQuad) + "f 1/1 2/2 3/3 4/4\n", m));
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_EQ(m.vert.size(), 4u);
    EXPECT_EQ(m.vert[2], float4(1, 0, 1, 1));
    EXPECT_EQ(m.UV[2], float2(1, 1));
    EXPECT_EQ(m.VColors, std::vector<float3>(4, float3(1, 1, 1)));
    EXPECT_TRUE(m.MatZones.empty());  // no usemtl: no zone
}

TEST(ObjReader, NormalOnlyTokensAndNegativeIndices) {
    MeshData m;
    ASSERT_TRUE(ReadObj(std::string(kQuad) + "f 1//1 2//2 3//3\nf -3 -2 -1\n", m));
    // 1//1 uses no texture coordinate: planar default ((x + 1) / 2, (z + 1) / 2).
    EXPECT_EQ(m.UV[0], float2(0.5f, 0.5f));
    EXPECT_EQ(m.UV[2], float2(1.0f, 1.0f));
    // -3 -2 -1 are positions 2, 3, 4; 2 and 3 were already output with no texture coordinate.
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 1, 2, 3}));
    EXPECT_EQ(m.vert[3], float4(0, 0, 1, 1));
}

// Each corner form in a face "f <corner> 1/1 3/3": whether it reads, and the first vertex's
// position and texture coordinate. Plain digit corners and every other form must agree.
TEST(ObjReader, CornerForms) {
    struct Case {
        const char* corner;
        bool ok;
        float4 position;
        float2 uv;
    };
    const float4 second(1, 0, 0, 1);
    const float2 planar(1.0f, 0.5f);  // (x + 1) / 2, (z + 1) / 2 of position 2
    const Case cases[] = {
        {"2", true, second, planar},
        {"2/3", true, second, {1, 1}},
        {"2/3/1", true, second, {1, 1}},
        {"2/3/anything", true, second, {1, 1}},
        {"2//1", true, second, planar},
        {"2/", true, second, planar},
        {"+2/+3", true, second, {1, 1}},
        {"-3/-2", true, second, {1, 1}},
        {"002/0003", true, second, {1, 1}},
        {"0000000000000000000002/3", true, second, {1, 1}},  // more digits than the quick path takes
        {"2\v", true, second, planar},
        {"0", false, {}, {}},
        {"2/0", false, {}, {}},
        {"5", false, {}, {}},
        {"2/5", false, {}, {}},
        {"2x", false, {}, {}},
        {"2/3x", false, {}, {}},
        {"2/3#", false, {}, {}},
        {"/3", false, {}, {}},
        {"99999999999999999999/3", false, {}, {}},
    };
    for (const Case& c : cases) {
        MeshData m;
        const std::string text = std::string(kQuad) + "f " + c.corner + " 1/1 3/3\n";
        ASSERT_EQ(ReadObj(text, m), c.ok) << c.corner;
        if (!c.ok) continue;
        EXPECT_EQ(m.vert[0], c.position) << c.corner;
        EXPECT_EQ(m.UV[0], c.uv) << c.corner;
        EXPECT_EQ(m.indices.size(), 3u) << c.corner;
    }
}

TEST(ObjReader, VertexIsPositionAndTexcoordPair) {
    MeshData m;
    ASSERT_TRUE(ReadObj(std::string(kQuad) + "f 1/1 2/2 3/3\nf 1/4 2/2 3/3\n", m));
    // Position 1 with two texture coordinates gives two vertices; 2/2 and 3/3 are reused.
    EXPECT_EQ(m.vert.size(), 4u);
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2, 3, 1, 2}));
    EXPECT_EQ(m.vert[3], m.vert[0]);
    EXPECT_EQ(m.UV[3], float2(0, 1));
}

TEST(ObjReader, ZonesByFirstUseWithGaps) {
    MeshData m;
    const std::string text = std::string(kQuad) +
                             "f 1 2 3\n"       // before any usemtl: no zone
                             "usemtl A\nf 1 2 3\n"
                             "usemtl Unused\n"  // takes id 1, makes no zone
                             "usemtl B\nf 2 3 4\n"
                             "usemtl\n"         // no name: zone stays B
                             "f 1 3 4\n"
                             "usemtl A\nf 3 4 1\n";
    ASSERT_TRUE(ReadObj(text, m));
    ASSERT_EQ(m.MatZones.size(), 2u);
    ASSERT_EQ(m.MatZones.count(0), 1u);
    ASSERT_EQ(m.MatZones.count(2), 1u);
    EXPECT_EQ(m.MatZones.at(0), (std::vector<float3>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}));
    EXPECT_EQ(m.MatZones.at(2), (std::vector<float3>{{1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}}));
}

TEST(ObjReader, ZonePositionsCompareByValue) {
    MeshData m;
    // Positions 1 and 4 hold the same values (0 and -0 are equal): the zone lists them once.
    ASSERT_TRUE(ReadObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nv -0 0 0\nusemtl M\nf 1 2 3\nf 4 2 3\n", m));
    EXPECT_EQ(m.vert.size(), 4u);
    EXPECT_EQ(m.MatZones.at(0).size(), 3u);
}

TEST(ObjReader, IgnoredLinesAndTrailingTokens) {
    MeshData m;
    ASSERT_TRUE(ReadObj("# comment\r\nmtllib x.mtl\r\no thing\r\ng group\r\ns off\r\nvn 0 1 0\r\n"
                        "v 0 0 0 1\r\nv 1 0 0\r\nv 0 1 0 # tail\r\nf 1 2 3 # 9 9\r\nl 1 2\r\n",
                        m));
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2}));
}

TEST(ObjReader, BadTextsFail) {
    const char* cases[] = {
        "v 0 0 0\nv 1 0 0\nf 1 2\n",                  // two corners
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n",       // index 0
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n",       // past the count
        "v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\n",       // position defined after its use
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/5 2/1 3/1\n",  // texture index before five vt lines
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1 2/1 3/1\n", // texture index without any vt
        "v 0 0 0\nv 1 0 0\nv 0 1 0\nf x y z\n",
        "v 0 nan 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
        "v 0 inf 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
        "v 0 1e39 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",    // beyond float
        "v 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",         // two values
        "v 0 0 0\nvt 0\n",
        "v 0 0 0\nv 1 0 0\nv 0 1 0\n",                // no face
        "",
    };
    for (const char* text : cases) {
        MeshData m;
        EXPECT_FALSE(ReadObj(text, m)) << text;
    }
}

using ObjFile = ImportFolder;

TEST_F(ObjFile, ExtensionDecidesAndTypeListGrows) {
    const std::string text = std::string(kQuad) + "f 1 2 3\n";
    const std::string upper = Write("cube.OBJ", text);
    const std::string lower = Write("cube.obj", text);
    const auto before = type.Snapshot();

    shapeProp s = SentinelShape();
    EXPECT_FALSE(saveLoad::ImportMesh(upper, s));  // case matters for OBJ
    EXPECT_FALSE(saveLoad::ImportMesh((dir / "absent.obj").string(), s));
    EXPECT_FALSE(saveLoad::ImportMesh(Write("bad.obj", "v 0 0 0\nf 1 1\n"), s));
    ExpectSentinel(s);
    EXPECT_EQ(type.Snapshot(), before);

    ASSERT_TRUE(saveLoad::ImportMesh(lower, s));
    EXPECT_EQ(s.type, static_cast<int32_t>(before.size()));
    EXPECT_EQ(type.At(before.size()), "cube.obj");
    EXPECT_TRUE(s.MatAssignments.empty());
    EXPECT_EQ(s.name, "keep");
    EXPECT_EQ(s.nodes.size(), 1u);  // glTF fields untouched

    // The same file again is a second type.
    shapeProp t;
    ASSERT_TRUE(saveLoad::ImportMesh(lower, t));
    EXPECT_EQ(t.type, s.type + 1);
    EXPECT_EQ(type.At(static_cast<size_t>(t.type)), "cube.obj");
}

}  // namespace
