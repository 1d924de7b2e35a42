/*
 * Pins down the defaults of the scene data types, the way mesh ids are drawn and carried along,
 * and the indexing and threaded use of the shape type list. Ids come from the shared counter
 * shapeProp::nextMeshId, which a newly made shape advances and a copy does not, so the tests
 * compare ids with each other or with the counter. The global type list and the windowState values
 * are read as they stand, so those checks need them unchanged by earlier code in the same process.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/scene/scene.h"

// Whatever other tests drew before, each new shape takes the next id; 0 is never one.
TEST(SceneModel, MeshIdsCount) {
    shapeProp first;
    shapeProp second;
    EXPECT_NE(first.meshId, 0u);
    EXPECT_EQ(second.meshId, first.meshId + 1);
    const shapeProp copy = second;
    EXPECT_EQ(copy.meshId, second.meshId);
    // The counter holds the id that the next new shape will take, so the copy above must not have
    // advanced it.
    EXPECT_EQ(shapeProp::nextMeshId.load(), second.meshId + 1);
}

TEST(SceneModel, ShapeDefaults) {
    shapeProp s;
    EXPECT_EQ(s.rotation, float3(0, 0, 0));
    EXPECT_EQ(s.scale, float3(1, 1, 1));
    EXPECT_EQ(s.lightDirection, float3(-0.45f, -0.75f, -0.5f));
    EXPECT_FLOAT_EQ(s.lightIntensity, 0.05f);
    EXPECT_FLOAT_EQ(s.lightRange, 10);
    EXPECT_EQ(s.color, float3(1, 1, 1));
    EXPECT_FALSE(s.physics);
    EXPECT_FLOAT_EQ(s.mass, 0);
    EXPECT_FLOAT_EQ(s.restitution, 0.15f);
    EXPECT_EQ(s.type, 0);
    EXPECT_EQ(s.activeSceneIndex, -1);
    EXPECT_EQ(s.activeAnimation, 0);
    EXPECT_FLOAT_EQ(s.animationSpeed, 1);
    EXPECT_TRUE(s.animationPlaying);
    EXPECT_TRUE(s.animationLoop);
    EXPECT_FALSE(s.outlineEnabled);
    EXPECT_EQ(s.outlineColor, float3(0, 0, 0));
    EXPECT_FLOAT_EQ(s.outlineOpacity, 1);
    EXPECT_EQ(s.outlineWidth, 8);
    EXPECT_TRUE(s.vert.empty() && s.MatZones.empty() && s.bones.empty());
}

TEST(SceneModel, CompanionDefaults) {
    shapeAnimationSampler sampler;
    EXPECT_EQ(sampler.interpolation, "LINEAR");
    EXPECT_TRUE(sampler.inputTimes.empty() && sampler.outputValues.empty());
    EXPECT_EQ(sampler.outputComponents, 0u);
    shapeAnimationChannel channel;
    EXPECT_EQ(channel.targetNodeIndex, -1);
    EXPECT_EQ(channel.path, 0);
    bone b;
    EXPECT_EQ(b.inverseBindMatrix, float4x4());  // all zero, not the identity
    EXPECT_EQ(b.rotation, float4(0, 0, 0, 1));
    shapeNode n;
    EXPECT_EQ(n.parentIndex, -1);
    EXPECT_EQ(n.rotation, float4(0, 0, 0, 1));
    EXPECT_FALSE(n.hasMatrix);
    materialProp m;
    EXPECT_EQ(m.color, float3(1, 1, 1));
    EXPECT_FLOAT_EQ(m.roughness, 0.5f);
    EXPECT_FLOAT_EQ(m.transparency, 0);
}

TEST(SceneModel, CopyKeepsIdAndEveryField) {
    shapeProp s;
    s.name = "Crate";
    s.position = {1, 2, 3};
    s.vert = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    s.indices = {0, 1, 2};
    s.MatZones[3] = {{0, 0, 0}};
    s.MatAssignments[-1] = 2;
    s.velocity = {0, -4, 0};
    s.animationTime = 1.5f;
    s.jointMatrices = {{float4x4::Identity()}};
    s.outlineEnabled = true;
    s.outlineWidth = 3;
    s.bones.push_back(bone{});
    s.bones[0].weights.push_back({2, 0.5f});

    // Read after s has drawn its own id, so a later change can only come from the copies below.
    const uint64_t before = shapeProp::nextMeshId.load();
    // The initializer list holds one copy of s and the vector makes another from it; push_back
    // adds a third and may relocate the first element.
    std::vector<shapeProp> scene{s};
    scene.push_back(s);
    EXPECT_EQ(shapeProp::nextMeshId.load(), before);  // no id is drawn by copies
    for (const shapeProp& copy : scene) {
        EXPECT_EQ(copy.meshId, s.meshId);
        EXPECT_EQ(copy.name, "Crate");
        EXPECT_EQ(copy.position, float3(1, 2, 3));
        EXPECT_EQ(copy.vert.size(), 3u);
        EXPECT_EQ(copy.indices, s.indices);
        EXPECT_EQ(copy.MatZones.at(3).size(), 1u);
        EXPECT_EQ(copy.MatAssignments.at(-1), 2);
        EXPECT_EQ(copy.velocity, float3(0, -4, 0));
        EXPECT_FLOAT_EQ(copy.animationTime, 1.5f);
        EXPECT_EQ(copy.jointMatrices.size(), 1u);
        EXPECT_TRUE(copy.outlineEnabled);
        EXPECT_EQ(copy.outlineWidth, 3);
        EXPECT_EQ(copy.bones.at(0).weights.at(0).vertexIndex, 2u);
    }
}

TEST(SceneModel, MoveKeepsId) {
    shapeProp s;
    // Saved before the move, so that s need not be read afterwards.
    const uint64_t id = s.meshId;
    shapeProp moved(std::move(s));
    EXPECT_EQ(moved.meshId, id);
    shapeProp other;
    // other drew an id of its own when it was made; move assignment has to replace it.
    other = std::move(moved);
    EXPECT_EQ(other.meshId, id);
}

TEST(ShapeTypes, BuiltInNamesAndAppend) {
    ShapeTypeList list{"Cube", "Sphere", "Cone", "Cylinder", "Torus", "Plane", "DLight", "PLight", "Pyramid", "Skybox"};
    EXPECT_EQ(list.Size(), 10u);
    EXPECT_EQ(list.Find("Skybox"), 9);
    EXPECT_EQ(list.Find("Teapot.obj"), -1);
    // Append returns the index of the new entry, which is the size before the call.
    EXPECT_EQ(list.Append("Teapot.obj"), 10);
    EXPECT_EQ(list.At(10), "Teapot.obj");
    // The last entry is at 10, so 11 is past the end and yields an empty string.
    EXPECT_EQ(list.At(11), "");
    // The argument is the number of entries to keep, so only the appended name goes.
    list.Truncate(10);
    EXPECT_EQ(list.Size(), 10u);
    EXPECT_EQ(::type.At(0), "Cube");
    EXPECT_EQ(::type.At(9), "Skybox");
}

TEST(ShapeTypes, AppendsAndLookupsFromTwoThreads) {
    ShapeTypeList list{"Cube"};
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) list.Append("Mesh" + std::to_string(i) + ".obj");
    });
    int found = 0;
    // Cube stays at index 0 while the writer grows the list, so each lookup must hit and add 1.
    for (int i = 0; i < 2000; ++i) found += list.Find("Cube") == 0;
    // The join comes before the final checks, and before list, which the thread holds by
    // reference, goes out of scope.
    writer.join();
    EXPECT_EQ(found, 2000);
    // One initial name plus 2000 appended ones; Mesh0.obj takes index 1, so Mesh1999.obj takes
    // 2000.
    EXPECT_EQ(list.Size(), 2001u);
    EXPECT_EQ(list.Find("Mesh1999.obj"), 2000);
}

TEST(WindowState, InitialValues) {
    EXPECT_EQ(windowState::shadowMap, 1024);
    EXPECT_FLOAT_EQ(windowState::ambientIntensity, 0.001f);
    EXPECT_EQ(windowState::currentShape, -1);
    EXPECT_FALSE(windowState::changes);
    EXPECT_TRUE(windowState::PName.empty() && windowState::fontPath.empty() && windowState::Objects.empty());
}
