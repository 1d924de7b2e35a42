#include "runtime/animation/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

shapeAnimationSampler Sampler(std::string interpolation, std::vector<float> times, std::vector<float> values) {
    shapeAnimationSampler s;
    s.interpolation = std::move(interpolation);
    s.inputTimes = std::move(times);
    s.outputValues = std::move(values);
    return s;
}

shapeAnimationChannel Channel(uint8_t path, uint32_t valuesPerKey, int32_t node = 0, uint32_t sampler = 0) {
    shapeAnimationChannel c;
    c.path = path;
    c.valuesPerKey = valuesPerKey;
    c.targetNodeIndex = node;
    c.samplerIndex = sampler;
    return c;
}

// One node moved along x from 0 at time 0 to 2 at time 2 (start 0, end 2).
shapeProp Mover(std::string interpolation = "LINEAR") {
    shapeProp o;
    o.nodes.resize(1);
    shapeAnimation clip;
    clip.start = 0;
    clip.end = 2;
    clip.samplers.push_back(Sampler(interpolation, {0, 2}, {0, 0, 0, 2, 0, 0}));
    clip.channels.push_back(Channel(kPathTranslation, 3));
    o.animations.push_back(clip);
    return o;
}

float X(const shapeProp& o) { return o.worldMatrices[0].m[3][0]; }

}  // namespace

TEST(AnimSample, InterpolatesBetweenKeys) {
    const struct {
        const char* kind;
        std::vector<float> values;  // two keys, one component
        float time, expected;
    } cases[] = {
        {"LINEAR", {1, 3}, 0.25f, 1.5f},
        {"STEP", {1, 3}, 0.99f, 1.0f},
        {"STEP", {1, 3}, 1.0f, 3.0f},
        {"LINEAR", {1, 3}, -5.0f, 1.0f},
        {"LINEAR", {1, 3}, 7.0f, 3.0f},
        {"SOMETHING", {1, 3}, 0.5f, 2.0f},  // unknown kinds are linear
        // Hermite with tangents: keys (in, value, out) = (0, 0, 1) and (1, 1, 0); at u = 0.5 over dt = 1:
        // 0.5 * 0 + 0.125 * 1 + 0.5 * 1 + (-0.125) * 1 = 0.5
        {"CUBICSPLINE", {0, 0, 1, 1, 1, 0}, 0.5f, 0.5f},
        {"CUBICSPLINE", {9, 4, 9, 9, 6, 9}, 1.0f, 6.0f},  // on a key: its value, tangents ignored
    };
    for (const auto& c : cases) {
        const auto v = Anim::Sample(Sampler(c.kind, {0, 1}, c.values), Channel(kPathTranslation, 1), c.time);
        ASSERT_EQ(v.size(), 1u) << c.kind;
        EXPECT_NEAR(v[0], c.expected, 1e-6f) << c.kind << " at " << c.time;
    }
}

TEST(AnimSample, EdgeCasesOfKeys) {
    // One key: always its value.
    for (float t : {-1.0f, 0.0f, 3.0f})
        EXPECT_EQ(Anim::Sample(Sampler("LINEAR", {1}, {4}), Channel(kPathScale, 1), t), std::vector<float>{4});
    // Two keys at the same time: a jump.
    const auto jump = Sampler("LINEAR", {0, 1, 1, 2}, {0, 1, 5, 6});
    EXPECT_NEAR(Anim::Sample(jump, Channel(kPathScale, 1), 0.999f)[0], 0.999f, 1e-5f);
    EXPECT_EQ(Anim::Sample(jump, Channel(kPathScale, 1), 1.0f)[0], 5.0f);
    // Missing values read as 0; no keys or no components give nothing.
    EXPECT_EQ(Anim::Sample(Sampler("LINEAR", {0, 1}, {1}), Channel(kPathScale, 1), 1.0f)[0], 0.0f);
    EXPECT_TRUE(Anim::Sample(Sampler("LINEAR", {}, {1}), Channel(kPathScale, 1), 0).empty());
    EXPECT_TRUE(Anim::Sample(Sampler("LINEAR", {0}, {1}), Channel(kPathScale, 0), 0).empty());
}

TEST(AnimSample, RotationsSlerpAndNormalise) {
    const float h = std::sqrt(0.5f);
    // Identity to 90 degrees about z; half way is 45 degrees.
    const auto half = Anim::Sample(Sampler("LINEAR", {0, 1}, {0, 0, 0, 1, 0, 0, h, h}), Channel(kPathRotation, 4), 0.5f);
    EXPECT_NEAR(half[2], std::sin(3.1415927f / 8), 1e-5f);
    EXPECT_NEAR(half[3], std::cos(3.1415927f / 8), 1e-5f);
    // A zero quaternion is the identity.
    const auto zero = Anim::Sample(Sampler("STEP", {0}, {0, 0, 0, 0}), Channel(kPathRotation, 4), 0);
    EXPECT_EQ(zero, (std::vector<float>{0, 0, 0, 1}));
    // A step rotation holds the lower key, normalised.
    const auto step = Anim::Sample(Sampler("STEP", {0, 1}, {0, 0, 2, 0, 0, 0, 0, 1}), Channel(kPathRotation, 4), 0.7f);
    EXPECT_EQ(step, (std::vector<float>{0, 0, 1, 0}));
}

TEST(AnimUpdate, PlaysLoopsAndClamps) {
    const struct {
        bool loop;
        float speed, elapsed, expectedX;
    } cases[] = {
        {true, 1, 0.5f, 0.5f},
        {true, 1, 5.0f, 1.0f},     // 5 s in a 2 s clip samples at 1 s
        {true, -1, 0.5f, 1.5f},    // backwards from the start wraps to the end
        {false, 1, 5.0f, 2.0f},    // stays on the last pose
        {false, 1, 1.25f, 1.25f},
    };
    for (const auto& c : cases) {
        std::vector<shapeProp> scene{Mover()};
        scene[0].animationLoop = c.loop;
        scene[0].animationSpeed = c.speed;
        Anim::UpdateAnims(scene, c.elapsed);
        EXPECT_NEAR(X(scene[0]), c.expectedX, 1e-5f) << c.loop << " " << c.speed << " " << c.elapsed;
        EXPECT_FLOAT_EQ(scene[0].animationTime, c.elapsed * c.speed);  // stored unwrapped
    }
}

TEST(AnimUpdate, BadFrameTimesCountAsZeroAndPlayAnimationRestarts) {
    std::vector<shapeProp> scene{Mover()};
    scene[0].animationLoop = false;
    for (float dt : {-1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        Anim::UpdateAnims(scene, dt);
    EXPECT_EQ(scene[0].animationTime, 0.0f);
    Anim::UpdateAnims(scene, 9);
    EXPECT_NEAR(X(scene[0]), 2.0f, 1e-6f);

    const uint64_t id = scene[0].meshId;
    EXPECT_FALSE(Anim::PlayAnimation(&scene, id, 1));  // only clip 0 exists
    EXPECT_FALSE(Anim::PlayAnimation(&scene, id + 99, 0));
    EXPECT_FALSE(Anim::PlayAnimation(nullptr, id, 0));
    EXPECT_EQ(scene[0].animationTime, 9.0f);
    scene[0].animationPlaying = false;
    EXPECT_TRUE(Anim::PlayAnimation(&scene, id, 0));
    EXPECT_TRUE(scene[0].animationPlaying);
    Anim::UpdateAnims(scene, 0.5f);
    EXPECT_NEAR(X(scene[0]), 0.5f, 1e-6f);
}

TEST(AnimUpdate, SkipsBadChannelsAndEmptyClips) {
    std::vector<shapeProp> scene{Mover()};
    auto& clip = scene[0].animations[0];
    clip.channels.push_back(Channel(kPathTranslation, 3, 5));      // node out of range
    clip.channels.push_back(Channel(kPathTranslation, 3, -1));     // negative node
    clip.channels.push_back(Channel(kPathTranslation, 3, 0, 7));   // sampler out of range
    clip.channels.push_back(Channel(kPathWeights, 3, 0));          // weights are not played
    Anim::UpdateAnims(scene, 1);
    EXPECT_NEAR(X(scene[0]), 1.0f, 1e-6f);

    // A clip that ends where it starts always samples its start.
    scene[0].animations[0].end = 0;
    Anim::UpdateAnims(scene, 1);
    EXPECT_NEAR(X(scene[0]), 0.0f, 1e-6f);

    // No nodes: matrices are left untouched.
    shapeProp still;
    still.worldMatrices = {float4x4::Translation(1, 2, 3)};
    std::vector<shapeProp> others{still};
    Anim::UpdateAnims(others, 1);
    EXPECT_EQ(others[0].worldMatrices[0], float4x4::Translation(1, 2, 3));
}

TEST(AnimUpdate, HierarchyCyclesAndSkins) {
    shapeProp o;
    o.nodes.resize(3);
    o.nodes[0].position = {1, 0, 0};
    o.nodes[1].parentIndex = 0;
    o.nodes[1].position = {0, 2, 0};
    o.nodes[2].parentIndex = 99;  // out of range: a root
    o.nodes[2].hasMatrix = true;
    o.nodes[2].matrix = float4x4::Translation(0, 0, 7);
    o.bones.resize(2);
    o.bones[0].nodeIndex = 1;
    o.bones[0].inverseBindMatrix = float4x4::Translation(0, -2, 0);
    o.bones[1].nodeIndex = -1;
    o.bones[1].inverseBindMatrix = float4x4::Scale(2, 2, 2);
    o.skins.resize(1);
    o.skins[0].boneIndices = {0, 1, 5};
    std::vector<shapeProp> scene{o};
    Anim::UpdateAnims(scene, 0);
    const shapeProp& r = scene[0];
    EXPECT_EQ(r.worldMatrices[1], float4x4::Translation(1, 2, 0));
    EXPECT_EQ(r.worldMatrices[2], float4x4::Translation(0, 0, 7));
    ASSERT_EQ(r.jointMatrices.size(), 1u);
    ASSERT_EQ(r.jointMatrices[0].size(), 3u);
    EXPECT_EQ(r.jointMatrices[0][0], float4x4::Translation(1, 0, 0));
    EXPECT_EQ(r.jointMatrices[0][1], float4x4::Scale(2, 2, 2));
    EXPECT_EQ(r.jointMatrices[0][2], float4x4::Identity());
}

TEST(AnimUpdate, CyclicAndDeepParentChainsTerminate) {
    shapeProp cyclic;
    cyclic.nodes.resize(2);
    cyclic.nodes[0].parentIndex = 1;
    cyclic.nodes[1].parentIndex = 0;
    cyclic.nodes[0].position = {1, 0, 0};
    cyclic.nodes[1].position = {0, 1, 0};

    shapeProp deep;  // a chain far deeper than any call stack
    deep.nodes.resize(200000);
    for (size_t i = 1; i < deep.nodes.size(); ++i) {
        deep.nodes[i].parentIndex = static_cast<int32_t>(i - 1);
        deep.nodes[i].position = {0, 0, 0};
    }
    deep.nodes[0].position = {0, 0, 3};
    std::vector<shapeProp> scene{cyclic, deep};
    Anim::UpdateAnims(scene, 0);
    EXPECT_EQ(scene[0].worldMatrices[1], float4x4::Translation(1, 1, 0));
    EXPECT_EQ(scene[1].worldMatrices.back(), float4x4::Translation(0, 0, 3));
}

TEST(AnimCompose, ScaleRotateTranslate) {
    Anim::NodePose p;
    const float h = std::sqrt(0.5f);
    p.rotation[2] = h;  // 90 degrees about z
    p.rotation[3] = h;
    p.scale[0] = 2;
    p.translation[0] = 5;
    const float3 moved = TransformPoint(float3{1, 0, 0}, Anim::Compose(p));
    EXPECT_NEAR(moved.x, 5, 1e-6f);
    EXPECT_NEAR(moved.y, 2, 1e-6f);
}
