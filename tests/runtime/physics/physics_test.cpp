/*
 * Runs small hand-built scenes through the shared simulation object and the physics queries, and
 * compares the results with values worked out by hand. Most tests build a scene of boxes, step it
 * with updatePhysics, and then read positions, velocities or query answers back from the same
 * vector, since the step changes the scene in place. Bodies are simulated only when the third
 * argument of Box is true; the others serve as fixed obstacles. Queries name bodies by meshId, not
 * by index.
 */
#include "runtime/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/runtime/physics/box_scene.h"

namespace {

using box_scene::Box;

// Free fall, written out independently of the simulation: the state after n substeps of h.
void FreeFall(int substeps, float h, float& v, float& y) {
    // Velocity is updated before position, so the body moves with its new speed. The other order
    // would give a different height after the first substep and miss the 1e-5 tolerance.
    for (int i = 0; i < substeps; ++i) {
        v = (v + -0.98f * h) * std::exp(-0.08f * h);
        y += v * h;
    }
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace

TEST(Physics, FallingBodyFollowsGravityAndDamping) {
    // A frame is cut into substeps of 1/120 s and limited to 0.1 s: 1/60 s gives 2 substeps, while
    // 0.25 s and 1e30 s both shrink to 0.1 s, which is 12.
    const struct {
        int frames;
        float dt;
        int substepsPerFrame;
    } cases[] = {{1, 1.0f / 120, 1}, {60, 1.0f / 60, 2}, {1, 0.25f, 12}, {1, 1e30f, 12}};
    for (const auto& c : cases) {
        std::vector<shapeProp> scene{Box({0, 10, 0}, {1, 1, 1}, true)};
        for (int f = 0; f < c.frames; ++f) phy.updatePhysics(scene, c.dt);
        float v = 0, y = 10;
        FreeFall(c.frames * c.substepsPerFrame, 1.0f / 120, v, y);
        EXPECT_NEAR(scene[0].velocity.y, v, 1e-5f) << c.frames << " x " << c.dt;
        EXPECT_NEAR(scene[0].position.y, y, 1e-5f) << c.frames << " x " << c.dt;
        // Acceleration is used up by the step. A remainder would be added to gravity in the next
        // substep, and the body would fall faster and faster.
        EXPECT_EQ(scene[0].acceleration, (float3{0, 0, 0}));
    }
}

// 5e-7 is positive but under the smallest step that is simulated. Infinity is refused outright,
// unlike the huge but finite 1e30 above, which is shortened to the longest frame.
TEST(Physics, FrameTimesThatAreNotPositiveOrTooSmallMoveNothing) {
    for (float dt : {0.0f, -0.5f, 5e-7f, kNaN, kInf, -kInf}) {
        std::vector<shapeProp> scene{Box({0, 10, 0}, {1, 1, 1}, true)};
        phy.updatePhysics(scene, dt);
        EXPECT_EQ(scene[0].position, (float3{0, 10, 0})) << dt;
        EXPECT_EQ(scene[0].velocity, (float3{0, 0, 0})) << dt;
    }
}

TEST(Physics, BoxRestsOnAStaticBoxWithoutBouncing) {
    // The floor's top is at y = 0.5 and the box is 0.5 from centre to bottom, so it rests with its
    // centre at y = 1. It starts with a gap of 0.2.
    std::vector<shapeProp> scene{Box({0, 0, 0}, {10, 1, 10}), Box({0, 1.2f, 0}, {1, 1, 1}, true)};
    float highestAfterContact = -1;
    bool touched = false;
    for (int f = 0; f < 240; ++f) {
        phy.updatePhysics(scene, 1.0f / 60);
        // Contact counts from the first frame that ends within 0.0005 of the resting height. The
        // peak is tracked only from then on, otherwise the starting height of 1.2 would hide a
        // bounce.
        if (scene[1].position.y < 1.0005f) touched = true;
        if (touched) highestAfterContact = std::max(highestAfterContact, scene[1].position.y);
    }
    EXPECT_TRUE(touched);
    EXPECT_NEAR(scene[1].position.y, 1.0f, 2e-3f);
    EXPECT_LT(highestAfterContact, 1.002f);  // restitution is 0 below an approach speed of 1
    EXPECT_NEAR(scene[1].velocity.y, 0.0f, 0.05f);
    EXPECT_EQ(scene[0].position, (float3{0, 0, 0}));  // the floor is static
    EXPECT_TRUE(physics_queries::Fallen(&scene, scene[1].meshId));
    EXPECT_FALSE(physics_queries::Fallen(&scene, scene[0].meshId));  // not simulated
}

TEST(Physics, FastImpactBouncesWithTheProductOfRestitutions) {
    std::vector<shapeProp> scene{Box({0, 0, 0}, {10, 1, 10}, false), Box({0, 1.0f, 0}, {1, 1, 1}, true)};
    // The overlap of 0.001 makes the contact happen within the single substep simulated below.
    scene[1].position.y = 0.999f;  // just touching the floor
    scene[1].velocity = {0, -4, 0};
    phy.updatePhysics(scene, 1.0f / 120);
    // After integration the approach speed is a little above 4; the bounce keeps 0.15 * 0.15 of it.
    EXPECT_GT(scene[1].velocity.y, 0.0f);
    // Gravity and damping bring the speed to about 4.0055, and 0.0225 of that is about 0.0901,
    // well within the tolerance around 0.09.
    EXPECT_NEAR(scene[1].velocity.y, 0.0225f * 4.0f, 0.01f);
}

TEST(Physics, OverlapTouchingAndSeparatedBoxes) {
    // The first two boxes share the face at x = 0.5. The third is apart from the first on both x
    // (0.51 against 0.5) and y (1.5 against 0.5).
    std::vector<shapeProp> scene{Box({0, 0, 0}), Box({1, 0, 0}), Box({1.01f, 2, 0})};
    const uint64_t a = scene[0].meshId, b = scene[1].meshId, far = scene[2].meshId;
    EXPECT_TRUE(physics_queries::Overlap(&scene, a, b));  // touching, depth 0
    EXPECT_TRUE(physics_queries::Overlap(&scene, a, a));
    EXPECT_FALSE(physics_queries::Overlap(&scene, a, far));
    // Ids that match no body, the reserved one and 0 included, give false, as does a null scene.
    EXPECT_FALSE(physics_queries::Overlap(&scene, a, physics_queries::kNoId));
    EXPECT_FALSE(physics_queries::Overlap(&scene, a, 0));
    EXPECT_FALSE(physics_queries::Overlap(nullptr, a, b));

    float3 normal;
    // Starts at -1, a value no overlap has, so the check on depth also shows that it was written.
    float depth = -1;
    ASSERT_TRUE(physics::Intersects(physics::MakeOBB(scene[0]), physics::MakeOBB(scene[1]), normal, depth));
    EXPECT_NEAR(depth, 0.0f, 1e-6f);
    EXPECT_NEAR(normal.x, 1.0f, 1e-6f);  // from the first box towards the second
}

// Without vertices the box counts as a unit cube around the position. Half extents are half the
// absolute scale, so -4 gives 2 and a mirrored shape keeps a valid box.
TEST(Physics, MakeOBBRotatesScalesAndDefaultsToAUnitBox) {
    shapeProp s;  // no vertices
    s.scale = {2, -4, 6};
    s.rotation = {0, 90, 0};
    s.position = {1, 2, 3};
    const physics::OBB box = physics::MakeOBB(s);
    EXPECT_EQ(box.halfExtents, (float3{1, 2, 3}));
    EXPECT_EQ(box.center, (float3{1, 2, 3}));
    // Ry rows: (cos y, 0, -sin y), (0, 1, 0), (sin y, 0, cos y)
    EXPECT_NEAR(box.axes[0].z, -1.0f, 1e-6f);
    EXPECT_NEAR(box.axes[2].x, 1.0f, 1e-6f);
}

TEST(Physics, RaycastHitsTheNearerBoxWithinReach) {
    // The farther box comes first in the scene, so the hit has to be chosen by distance and not by
    // order. The third box lies off the ray.
    std::vector<shapeProp> scene{Box({0, 0, 10}), Box({0, 0, 5}), Box({5, 0, 5})};
    const float origin[3] = {0, 0, 0}, along[3] = {0, 0, 2};
    uint64_t id = 0;
    float distance = -1;
    ASSERT_TRUE(physics_queries::Raycast(&scene, origin, along, 100, &id, &distance));
    EXPECT_EQ(id, scene[1].meshId);
    // The near face is at z = 5 - 0.5. The direction has length 2, so 4.5 shows that distance is
    // measured in world units; counted in multiples of the direction it would be 2.25.
    EXPECT_NEAR(distance, 4.5f, 1e-5f);

    // A reach of 4 ends before the face at 4.5. A miss also overwrites the outputs, so the earlier
    // hit does not linger in them.
    EXPECT_FALSE(physics_queries::Raycast(&scene, origin, along, 4.0f, &id, &distance));
    EXPECT_EQ(id, physics_queries::kNoId);
    EXPECT_EQ(distance, 0.0f);

    // A ray that starts inside a box hits that box at distance 0.
    const float inside[3] = {0, 0, 5};
    ASSERT_TRUE(physics_queries::Raycast(&scene, inside, along, 100, &id, &distance));
    EXPECT_EQ(id, scene[1].meshId);
    EXPECT_EQ(distance, 0.0f);

    const float badDirection[3] = {0, kNaN, 1}, zero[3] = {0, 0, 0};
    EXPECT_FALSE(physics_queries::Raycast(&scene, origin, badDirection, 100, &id, &distance));
    EXPECT_FALSE(physics_queries::Raycast(&scene, origin, along, kInf, &id, &distance));
    EXPECT_FALSE(physics_queries::Raycast(&scene, origin, along, 0, &id, &distance));
    float t;
    EXPECT_FALSE(physics::RayIntersectsShape(origin, zero, scene[1], t));
}

TEST(Physics, SkyBoxNeitherCollidesNorStopsRays) {
    // This box encloses the whole scene. If it took part, it would push the falling body, and the
    // ray below, which starts inside it, would stop at distance 0.
    shapeProp sky = Box({0, 0, 0}, {500, 500, 500});
    sky.type = kSkybox;
    std::vector<shapeProp> withSky{sky, Box({0, 10, 0}, {1, 1, 1}, true), Box({0, 0, 20})};
    // The control scene holds only the falling box. Positions are compared exactly, so even a tiny
    // push from the sky box would show.
    std::vector<shapeProp> without{withSky[1]};
    for (int f = 0; f < 30; ++f) {
        phy.updatePhysics(withSky, 1.0f / 60);
        phy.updatePhysics(without, 1.0f / 60);
    }
    EXPECT_EQ(withSky[1].position, without[0].position);
    EXPECT_EQ(withSky[0].position, (float3{0, 0, 0}));

    const float origin[3] = {0, 0, 0}, along[3] = {0, 0, 1};
    uint64_t id = 0;
    float distance = 0;
    ASSERT_TRUE(physics_queries::Raycast(&withSky, origin, along, 1000, &id, &distance));
    EXPECT_EQ(id, withSky[2].meshId);
    EXPECT_NEAR(distance, 19.5f, 1e-5f);
}

TEST(Physics, ImpulseAndVelocityQueries) {
    std::vector<shapeProp> scene{Box({0, 0, 0})};
    const uint64_t id = scene[0].meshId;
    const float push[3] = {1, 2, 3}, bad[3] = {1, kNaN, 0};
    EXPECT_TRUE(physics_queries::AddImpulse(&scene, id, push));  // no physics flag needed, no mass division
    EXPECT_FALSE(physics_queries::AddImpulse(&scene, id, bad));
    // No body in this scene has this id.
    EXPECT_FALSE(physics_queries::AddImpulse(&scene, id + 1000, push));
    EXPECT_FALSE(physics_queries::AddImpulse(&scene, id, nullptr));
    float v[3] = {9, 9, 9};
    ASSERT_TRUE(physics_queries::GetVelocity(&scene, id, v));
    // The body started at rest, so exactly the impulse must be left: the three refused calls added
    // nothing, not even the finite parts of the bad vector.
    EXPECT_EQ((float3{v[0], v[1], v[2]}), (float3{1, 2, 3}));
    // A failed query leaves the caller's array as it was.
    float untouched[3] = {7, 7, 7};
    EXPECT_FALSE(physics_queries::GetVelocity(&scene, id + 1000, untouched));
    EXPECT_EQ(untouched[0], 7.0f);
    EXPECT_FALSE(physics_queries::GetVelocity(nullptr, id, untouched));
}

TEST(Physics, FallenIsFalseWhileMovingUp) {
    // The box touches the floor exactly, with its bottom and the floor's top both at 0.5, and
    // counts as fallen without a single simulation step.
    std::vector<shapeProp> scene{Box({0, 0, 0}, {10, 1, 10}), Box({0, 1, 0}, {1, 1, 1}, true)};
    EXPECT_TRUE(physics_queries::Fallen(&scene, scene[1].meshId));
    // The height is unchanged, so the upward speed alone turns the answer to false.
    scene[1].velocity.y = 0.06f;
    EXPECT_FALSE(physics_queries::Fallen(&scene, scene[1].meshId));
    scene[1].velocity.y = kNaN;
    EXPECT_FALSE(physics_queries::Fallen(&scene, scene[1].meshId));
    scene[1].velocity.y = 0;
    scene[1].position.y = 1.1f;  // hovering above the floor
    EXPECT_FALSE(physics_queries::Fallen(&scene, scene[1].meshId));
}

TEST(Physics, AngularSpeedIsCappedAndSettles) {
    std::vector<shapeProp> scene{Box({0, 10, 0}, {1, 1, 1}, true), Box({0, 20, 0}, {1, 1, 1}, true)};
    scene[0].angularVelocity = {10, 0, 0};
    scene[1].angularVelocity = {0.02f, 0, 0};
    phy.updatePhysics(scene, 1.0f / 120);
    // The speed is first capped to 8 and then damped for one substep, which leaves about 7.947.
    // Damping before the cap would leave 8.
    EXPECT_NEAR(scene[0].angularVelocity.x, 8.0f * std::exp(-0.8f / 120), 1e-5f);
    // 0.02 is under the limit for settling, so the spin becomes exactly zero instead of fading
    // forever.
    EXPECT_EQ(scene[1].angularVelocity, (float3{0, 0, 0}));
}

TEST(Physics, DegenerateBodiesKeepEveryStateFinite) {
    // Each case changes only the middle body. At unit size it starts 0.1 deep in the floor and 0.4
    // deep in the box above, so its odd values enter contact responses from the start. A scale of
    // 1e30 overflows a float as soon as it is squared.
    const struct {
        const char* what;
        float3 scale;
        float mass;
        float restitution;
    } cases[] = {
        {"zero size", {0, 0, 0}, 1, 0.15f},
        {"zero mass", {1, 1, 1}, 0, 0.15f},
        {"negative mass", {1, 1, 1}, -3, 0.15f},
        {"NaN restitution", {1, 1, 1}, 1, kNaN},
        {"huge scale", {1e30f, 1, 1}, 1, 0.15f},
    };
    for (const auto& c : cases) {
        std::vector<shapeProp> scene{Box({0, 0, 0}, {10, 1, 10}), Box({0, 0.9f, 0}, c.scale, true),
                                     Box({0.3f, 1.5f, 0}, {1, 1, 1}, true)};
        scene[1].mass = c.mass;
        scene[1].restitution = c.restitution;
        scene[1].angularVelocity = {3, 1, 2};
        for (int f = 0; f < 60; ++f) phy.updatePhysics(scene, 1.0f / 60);
        // The neighbours are checked too, because a contact response writes to both bodies and
        // could pass a bad value on.
        for (const shapeProp& s : scene) {
            EXPECT_TRUE(isfinite(s.position) && isfinite(s.velocity) && isfinite(s.angularVelocity) &&
                        isfinite(s.rotation))
                << c.what;
        }
    }
}

TEST(Physics, NonFiniteBodyDoesNotSpreadToOthers) {
    std::vector<shapeProp> scene{Box({0, 0, 0}, {10, 1, 10}), Box({0, 1, 0}, {1, 1, 1}, true),
                                 Box({0, 2, 0}, {1, 1, 1}, true)};
    scene[1].position.x = kNaN;
    scene[1].velocity = {kInf, 0, 0};
    for (int f = 0; f < 30; ++f) phy.updatePhysics(scene, 1.0f / 60);
    EXPECT_TRUE(isfinite(scene[2].position) && isfinite(scene[2].velocity));
    // Only the velocity of the broken body is expected to recover; its position started as NaN and
    // is not checked.
    EXPECT_TRUE(isfinite(scene[1].velocity));
    EXPECT_TRUE(isfinite(scene[0].position));
}

TEST(Physics, StaticOverlappingObjectsAreNeverTouched) {
    // The boxes overlap by half, yet neither is simulated, so the step must not push them apart.
    std::vector<shapeProp> scene{Box({0, 0, 0}), Box({0.5f, 0, 0})};
    phy.updatePhysics(scene, 1.0f / 60);
    EXPECT_EQ(scene[0].position, (float3{0, 0, 0}));
    EXPECT_EQ(scene[1].position, (float3{0.5f, 0, 0}));
}
