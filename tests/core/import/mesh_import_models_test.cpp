// Imports of the models of the assimp-testmodels package, as a table.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "core/files/saveLoad.h"
#include "tests/core/import/import_expect.h"

namespace {

// Joined to each table entry by plain string concatenation, so the trailing slash has to stay.
const std::string kModels = "/usr/share/assimp/models/";

// One row of the table, filled by position, so a new field has to go in the same place in each row
// and in Bad(). Rows with ok = false are compared on the result alone. OBJ rows are not compared
// on nodes, skins, bones, animations or activeScene, so their zeros there state nothing about the
// import.
struct ModelCase {
    const char* file;
    bool ok;
    // vertices is also the expected length of UV and VColors. zones counts the entries of
    // MatZones, not the positions inside them: OBJ/cube_usemtl.obj has 36 indices but 3 zones.
    size_t vertices, indices, zones, nodes, skins, bones, animations;
    int32_t activeScene;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ModelCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.file; }

// GoogleTest accepts only letters, digits and underscores in these names, so "OBJ/box.obj" becomes
// "OBJ_box_obj". Names must also be unique in the suite: two paths that differ only in punctuation
// would collide.
std::string CaseName(const testing::TestParamInfo<ModelCase>& info) {
    std::string name = info.param.file;
    // The cast below matters because std::isalnum is undefined for negative values, which a plain
    // char can hold.
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
}

// A row for a file that must be rejected. The zeros and the -1 are placeholders, since
// ResultAndShape returns before it compares them.
ModelCase Bad(const char* file) { return {file, false, 0, 0, 0, 0, 0, 0, 0, -1}; }

class ModelImport : public testing::TestWithParam<ModelCase> {};

// Imports one file over a filled shape and checks both outcomes: a failure must change neither the
// shape nor the type list, a success must add exactly one type and replace the geometry.
TEST_P(ModelImport, ResultAndShape) {
    const ModelCase& c = GetParam();
    const std::string path = kModels + c.file;
    // An absent file also makes ImportMesh return false, so without this check the Bad rows would
    // pass on a machine that lacks the models.
    ASSERT_TRUE(std::filesystem::exists(path)) << path << " missing: run scripts/setup";
    // The type list outlives a single test and grows with each successful import, so the checks
    // compare with this snapshot and not with fixed sizes.
    const auto typesBefore = type.Snapshot();
    shapeProp shape = SentinelShape();

    // Must be fatal: the checks below are chosen by c.ok and mean nothing if the real result
    // differs.
    ASSERT_EQ(saveLoad::ImportMesh(path, shape), c.ok);
    if (!c.ok) {
        ExpectSentinel(shape);
        EXPECT_EQ(type.Snapshot(), typesBefore);
        return;
    }
    // The shape's type is the index of the entry the import appended. With 5 types before,
    // shape.type is 5, the size becomes 6 and At(5) is the bare file name without its folder.
    EXPECT_EQ(shape.type, static_cast<int32_t>(typesBefore.size()));
    EXPECT_EQ(type.Size(), typesBefore.size() + 1);
    EXPECT_EQ(type.At(typesBefore.size()), std::filesystem::path(path).filename().string());
    // The import leaves the name to the caller, so the sentinel's value survives a success too.
    EXPECT_EQ(shape.name, "keep");
    EXPECT_EQ(shape.vert.size(), c.vertices);
    EXPECT_EQ(shape.UV.size(), c.vertices);
    EXPECT_EQ(shape.VColors.size(), c.vertices);
    EXPECT_EQ(shape.indices.size(), c.indices);
    EXPECT_EQ(shape.MatZones.size(), c.zones);
    // Fatal checks stop at the first bad element. The largest model has 227190 indices, and a
    // non-fatal check could report each of them.
    for (uint32_t i : shape.indices) ASSERT_LT(i, shape.vert.size());
    for (const float4& v : shape.vert) ASSERT_EQ(v.w, 1.0f);
    for (const float3& colour : shape.VColors) ASSERT_EQ(colour, float3(1, 1, 1));
    // Any extension but .obj counts as glTF here, which covers both .gltf and .glb.
    const bool gltf = std::filesystem::path(path).extension() != ".obj";
    if (gltf) {
        EXPECT_EQ(shape.nodes.size(), c.nodes);
        EXPECT_EQ(shape.skins.size(), c.skins);
        EXPECT_EQ(shape.bones.size(), c.bones);
        EXPECT_EQ(shape.animations.size(), c.animations);
        EXPECT_EQ(shape.activeSceneIndex, c.activeScene);
    } else {
        // The sentinel held the entry -1 -> 2, so an empty map shows that an OBJ import clears old
        // assignments and does not merely skip them.
        EXPECT_TRUE(shape.MatAssignments.empty());
        EXPECT_EQ(shape.nodes.size(), 1u);  // glTF fields stay as they were
        EXPECT_EQ(shape.activeSceneIndex, 4);
    }
}

// file, ok, vertices, indices, zones, nodes, skins, bones, animations, active scene
INSTANTIATE_TEST_SUITE_P(
    Models, ModelImport,
    testing::Values(
        ModelCase{"OBJ/box.obj", true, 8, 36, 1, 0, 0, 0, 0, 0},
        ModelCase{"OBJ/box_mat_with_spaces.obj", true, 8, 36, 1, 0, 0, 0, 0, 0},
        ModelCase{"OBJ/box_without_lineending.obj", true, 8, 36, 1, 0, 0, 0, 0, 0},
        ModelCase{"OBJ/box_longline.obj", true, 8, 2832, 1, 0, 0, 0, 0, 0},
        ModelCase{"OBJ/cube_usemtl.obj", true, 8, 36, 3, 0, 0, 0, 0, 0},
        ModelCase{"OBJ/empty_mat.obj", true, 130, 768, 0, 0, 0, 0, 0, 0},
        ModelCase{"OBJ/number_formats.obj", true, 3, 3, 0, 0, 0, 0, 0, 0},
        Bad("OBJ/box_UTF16BE.obj"),
        Bad("invalid/empty.obj"),
        Bad("invalid/malformed.obj"),
        ModelCase{"glTF2/BoxTextured-glTF/BoxTextured.gltf", true, 24, 36, 1, 2, 0, 0, 0, 0},
        ModelCase{"glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf", true, 24, 36, 1, 2, 0, 0, 0, 0},
        ModelCase{"glTF2/BoxTextured-glTF-Binary/BoxTextured.glb", true, 24, 36, 1, 2, 0, 0, 0, 0},
        ModelCase{"glTF2/simple_skin/simple_skin.gltf", true, 10, 24, 1, 3, 1, 2, 1, -1},
        ModelCase{"glTF2/glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf", true, 24, 36, 1, 1, 0,
                  0, 1, 0},
        ModelCase{"glTF2/2CylinderEngine-glTF-Binary/2CylinderEngine.glb", true, 55843, 227190, 34, 82, 0, 0, 0, 0},
        // Primitive modes: points, lines, loops, strips and fans fail; triangles (4 or unset) import.
        Bad("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_00.gltf"),
        Bad("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_01.gltf"),
        Bad("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_02.gltf"),
        Bad("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_03.gltf"),
        Bad("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_04.gltf"),
        Bad("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_05.gltf"),
        ModelCase{"glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_06.gltf", true, 6, 6, 1, 1, 0, 0,
                  0, 0},
        Bad("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_07.gltf"),
        Bad("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_10.gltf"),
        Bad("glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_12.gltf"),
        ModelCase{"glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_13.gltf", true, 4, 6, 1, 1, 0, 0,
                  0, 0},
        ModelCase{"glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_14.gltf", true, 4, 6, 1, 1, 0, 0,
                  0, 0},
        ModelCase{"glTF2/glTF-Asset-Generator/Mesh_PrimitiveMode/Mesh_PrimitiveMode_15.gltf", true, 4, 6, 1, 1, 0, 0,
                  0, 0},
        // Broken files.
        Bad("glTF2/IndexOutOfRange/IndexOutOfRange.gltf"),
        Bad("glTF2/IndexOutOfRange/AllIndicesOutOfRange.gltf"),
        Bad("glTF2/MissingBin/BoxTextured.gltf"),
        Bad("glTF2/RecursiveNodes/RecursiveNodes.gltf"),
        Bad("glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb"),
        Bad("glTF/BoxTextured-glTF/BoxTextured.gltf"),  // glTF 1
        Bad("glTF/IncorrectVertexArrays/Cube_v1.gltf")),
    CaseName);

// The ASSERT macros need a function that returns void, so a failed import is only recorded and the
// caller still gets a shape. Tests should therefore assert sizes before they index into it.
shapeProp Import(const std::string& file) {
    shapeProp s;
    EXPECT_TRUE(saveLoad::ImportMesh(kModels + file, s)) << file;
    return s;
}

TEST(ModelContent, BoxFanAndPlanarTexcoords) {
    const shapeProp s = Import("OBJ/box.obj");
    ASSERT_GE(s.vert.size(), 4u);
    // "f 4 3 2 1" comes first: output vertices 0..3 are positions 4, 3, 2, 1.
    EXPECT_EQ(s.vert[0], float4(-0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(s.vert[3], float4(-0.5f, -0.5f, 0.5f, 1));
    // No texture coordinate is used, so the planar default applies to vertex 0: ((-0.5 + 1) / 2,
    // (0.5 + 1) / 2) = (0.25, 0.75).
    EXPECT_EQ(s.UV[0], float2(0.25f, 0.75f));
    // The quad is split as a fan around its first corner, giving triangles 0 1 2 and 0 2 3.
    EXPECT_EQ(std::vector<uint32_t>(s.indices.begin(), s.indices.begin() + 6),
              (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_EQ(s.MatZones.count(0), 1u);
    EXPECT_EQ(s.MatZones.at(0).size(), 8u);  // the eight distinct corners
}

TEST(ModelContent, UsemtlZonesInOrderOfFirstUse) {
    const shapeProp s = Import("OBJ/cube_usemtl.obj");
    // mtl3 = 0, mtl = 1, mtl2 = 2; the first face "f 1//2 7//2 5//2" is in zone 0.
    ASSERT_EQ(s.MatZones.size(), 3u);
    const std::vector<float3>& zone0 = s.MatZones.at(0);
    ASSERT_FALSE(zone0.empty());
    // Vertices and zone positions are both stored in order of first use, so the first corner of
    // the first face leads both lists.
    EXPECT_EQ(zone0[0], s.vert[0].xyz());
}

// Takes the form with separate files as the reference and expects the embedded and binary forms to
// give equal geometry, zones and assignments. The checks after the loop then need only look at the
// reference.
TEST(ModelContent, BoxTexturedSameInAllThreeForms) {
    const shapeProp separate = Import("glTF2/BoxTextured-glTF/BoxTextured.gltf");
    const shapeProp embedded = Import("glTF2/BoxTextured-glTF-Embedded/BoxTextured.gltf");
    const shapeProp binary = Import("glTF2/BoxTextured-glTF-Binary/BoxTextured.glb");
    for (const shapeProp* s : {&embedded, &binary}) {
        EXPECT_EQ(s->vert, separate.vert);
        EXPECT_EQ(s->UV, separate.UV);
        EXPECT_EQ(s->indices, separate.indices);
        EXPECT_EQ(s->MatZones, separate.MatZones);
        EXPECT_EQ(s->MatAssignments, separate.MatAssignments);
    }
    EXPECT_EQ(separate.MatAssignments, (std::unordered_map<int32_t, int32_t>{{0, 0}}));
    // Unlike an OBJ zone, which keeps distinct positions (8 for the box), a glTF zone repeats a
    // position for each index that uses it.
    ASSERT_EQ(separate.MatZones.at(0).size(), 36u);  // one position per index
    // With a single zone, entry k of the zone is the position of the vertex that index k names.
    EXPECT_EQ(separate.MatZones.at(0)[5], separate.vert[separate.indices[5]].xyz());
    // Texture coordinates come from TEXCOORD_0, not the planar default.
    bool anyNonPlanar = false;
    // One vertex off the planar formula is enough, as a real coordinate may match it by chance at
    // some corners.
    for (size_t i = 0; i < separate.vert.size(); ++i)
        anyNonPlanar |= !(separate.UV[i] == float2((separate.vert[i].x + 1) * 0.5f, (separate.vert[i].z + 1) * 0.5f));
    EXPECT_TRUE(anyNonPlanar);
    // The root node carries a matrix, the mesh node none.
    EXPECT_TRUE(separate.nodes[0].hasMatrix);
    EXPECT_EQ(separate.nodes[0].children, (std::vector<uint32_t>{1}));
    // The link is stored in both directions, so node 0 listing child 1 must agree with node 1
    // naming parent 0.
    EXPECT_EQ(separate.nodes[1].parentIndex, 0);
    EXPECT_EQ(separate.nodes[1].meshIndex, 0);
}

TEST(ModelContent, SimpleSkinBonesWeightsAndClip) {
    const shapeProp s = Import("glTF2/simple_skin/simple_skin.gltf");
    ASSERT_EQ(s.skins.size(), 1u);
    // These values count bones, not nodes: bones 0 and 1 belong to nodes 1 and 2, as checked
    // below.
    EXPECT_EQ(s.skins[0].boneIndices, (std::vector<uint32_t>{0, 1}));
    ASSERT_EQ(s.bones.size(), 2u);
    EXPECT_EQ(s.bones[0].nodeIndex, 1);
    EXPECT_EQ(s.bones[0].position, float3(0, 1, 0));
    EXPECT_EQ(s.bones[1].nodeIndex, 2);
    // Joint 0 sits at y = 1: its inverse bind matrix moves by -1 along y (last row).
    EXPECT_FLOAT_EQ(s.bones[0].inverseBindMatrix[3][1], -1.0f);
    EXPECT_FLOAT_EQ(s.bones[0].inverseBindMatrix[0][0], 1.0f);
    for (const bone& b : s.bones) {
        ASSERT_FALSE(b.weights.empty());
        for (const boneWeight& w : b.weights) {
            EXPECT_LT(w.vertexIndex, s.vert.size());
            // Influences of weight zero must not be stored, so each bone lists only vertices it
            // really moves.
            EXPECT_GT(w.weight, 0.0f);
        }
    }
    ASSERT_EQ(s.animations.size(), 1u);
    const shapeAnimation& clip = s.animations[0];
    EXPECT_FLOAT_EQ(clip.start, 0.0f);
    EXPECT_FLOAT_EQ(clip.end, 5.5f);
    ASSERT_EQ(clip.channels.size(), 1u);
    // Node 2 is the node of bone 1, so the clip turns the second joint.
    EXPECT_EQ(clip.channels[0].targetNodeIndex, 2);
    EXPECT_EQ(clip.channels[0].path, kPathRotation);
    EXPECT_EQ(clip.channels[0].valuesPerKey, 4u);
    EXPECT_EQ(clip.samplers[0].outputComponents, 4u);
    // A rotation key is a quaternion of four floats, and the values lie flat: 3 keys would need 12
    // values.
    EXPECT_EQ(clip.samplers[0].outputValues.size(), clip.samplers[0].inputTimes.size() * 4);
}

TEST(ModelContent, MorphCubeWeightsChannel) {
    const shapeProp s = Import("glTF2/glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf");
    ASSERT_EQ(s.animations.size(), 1u);
    const shapeAnimation& clip = s.animations[0];
    EXPECT_EQ(clip.name, "Square");
    ASSERT_EQ(clip.channels.size(), 1u);
    EXPECT_EQ(clip.channels[0].path, kPathWeights);
    EXPECT_EQ(clip.channels[0].valuesPerKey, 2u);  // two morph targets per key
    // The sampler holds single floats, so outputComponents stays 1 while valuesPerKey is 2. In the
    // rotation clip both are 4, so code that steps from key to key has to use valuesPerKey.
    EXPECT_EQ(clip.samplers[0].outputComponents, 1u);
}

}  // namespace
