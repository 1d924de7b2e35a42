// Clips of glTF sample models from the assimp-testmodels package, imported and played.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "core/import/gltf_reader.h"
#include "runtime/animation/animation.h"

namespace {

constexpr const char* kModels = "/usr/share/assimp/models/glTF2/";

// A function returning a value cannot use ASSERT, so a failed import is recorded and the shape
// still comes back, possibly empty; callers assert on its parts before indexing them. The text up
// to the last slash is passed as the model's folder.
shapeProp Import(const std::string& relative) {
    const std::string path = std::string(kModels) + relative;
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << path;
    std::stringstream bytes;
    bytes << in.rdbuf();
    meshImport::GltfData data;
    EXPECT_TRUE(meshImport::ReadGltf(bytes.str(), path.substr(0, path.rfind('/')), data)) << path;
    shapeProp s;
    s.vert = data.mesh.vert;
    s.nodes = data.nodes;
    s.skins = data.skins;
    s.bones = data.bones;
    s.animations = data.animations;
    return s;
}

}  // namespace

TEST(AnimModels, SimpleSkinTurnsItsSecondJoint) {
    std::vector<shapeProp> scene{Import("simple_skin/simple_skin.gltf")};
    ASSERT_EQ(scene[0].animations.size(), 1u);
    ASSERT_EQ(scene[0].skins.size(), 1u);
    std::vector<float> sines;
    for (float t : {0.0f, 1.0f, 2.0f, 3.5f}) {
        // Setting the time and then updating by 0 seconds samples the clip exactly at t.
        scene[0].animationTime = t;
        Anim::UpdateAnims(scene, 0);
        const shapeProp& s = scene[0];
        ASSERT_EQ(s.jointMatrices.size(), 1u);
        ASSERT_EQ(s.jointMatrices[0].size(), 2u);
        // The joints hang one unit above the root; their world position never moves.
        EXPECT_NEAR(s.worldMatrices[2].m[3][1], 1.0f, 1e-5f);
        const float4x4& turning = s.jointMatrices[0][1];
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_TRUE(std::isfinite(turning.m[r][c]));
        sines.push_back(turning.m[0][1]);  // sine of the turn about z
    }
    EXPECT_NEAR(sines[0], 0.0f, 1e-5f);
    // The test asks only that the sine varies by more than 0.5 between the sampled times, not for
    // exact angles.
    const float spread = *std::max_element(sines.begin(), sines.end()) - *std::min_element(sines.begin(), sines.end());
    EXPECT_GT(spread, 0.5f);
    // The first joint is not animated: its matrix is the same at every time.
    EXPECT_EQ(scene[0].jointMatrices[0][0].m[0][1], 0.0f);
}

TEST(AnimModels, MorphCubeWeightsAreNotPlayed) {
    std::vector<shapeProp> scene{Import("glTF-Sample-Models/AnimatedMorphCube-glTF/AnimatedMorphCube.gltf")};
    ASSERT_FALSE(scene[0].animations.empty());
    ASSERT_FALSE(scene[0].nodes.empty());
    Anim::UpdateAnims(scene, 0);
    const float4x4 rest = scene[0].worldMatrices[0];
    // The clock still advances to 1.3 while the node's matrix stays as it was.
    Anim::UpdateAnims(scene, 1.3f);
    EXPECT_EQ(scene[0].worldMatrices[0], rest);
    EXPECT_FLOAT_EQ(scene[0].animationTime, 1.3f);
    // The squared length of the first row is the squared x scale: 100 * 100 = 1e4, so the node's
    // scale of 100 must survive the import and the update. The tolerance of 1 allows about 0.005
    // in the scale.
    EXPECT_NEAR(rest.m[0][0] * rest.m[0][0] + rest.m[0][1] * rest.m[0][1] + rest.m[0][2] * rest.m[0][2], 1e4f, 1.0f);
}
