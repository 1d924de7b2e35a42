// The collision sweeps against a plain sweep over every pair with boxes made fresh for each test:
// on random scenes both must give the same positions and rotations, bit for bit.
#include "runtime/physics/physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "tests/runtime/physics/box_scene.h"

namespace {

bool IsFinite(const physics::OBB& b) {
    return isfinite(b.center) && isfinite(b.halfExtents) && isfinite(b.axes[0]) && isfinite(b.axes[1]) &&
           isfinite(b.axes[2]);
}

void KeepFinite(shapeProp& s) {
    if (!isfinite(s.velocity)) s.velocity = {0, 0, 0};
    if (!isfinite(s.angularVelocity)) s.angularVelocity = {0, 0, 0};
    if (!isfinite(s.acceleration)) s.acceleration = {0, 0, 0};
}

void CapSpin(float3& w) {
    if (dot(w, w) > 64) {
        const float len = length(w);
        w = len > 1e-7f ? w / len * 8.0f : float3{0, 0, 0};
    }
}

// One frame of the simulation written out plainly: every pair of every sweep, i outer, j inner.
// Kept apart from runtime/physics/physics.cpp on purpose, as the oracle of its broad phase: the
// integration and the sweeps are written out again, the contact tests and responses are the
// physics' own, so a change to the step's order shows here as a difference.
void AllPairsStep(std::vector<shapeProp>& scene, float dt) {
    if (!std::isfinite(dt) || !(dt > 0)) return;
    dt = std::min(dt, 0.1f);
    if (!(dt > 1e-6f)) return;
    float rest = dt;
    while (rest > 1e-6f) {
        const float h = 1.0f / 120.0f < rest ? 1.0f / 120.0f : rest;
        rest -= h;
        const float dl = std::exp(-physics::linearAirResistance * h), da = std::exp(-physics::angularAirResistance * h);
        for (shapeProp& s : scene) {
            if (!s.physics) continue;
            s.acceleration += physics::gravity;
            s.velocity = (s.velocity + s.acceleration * h) * dl;
            s.position += s.velocity * h;
            CapSpin(s.angularVelocity);
            s.angularVelocity *= da;
            for (int k = 0; k < 3; ++k)
                s.rotation[k] = std::remainder(s.rotation[k] + s.angularVelocity[k] * h * 57.29578f, 360.0f);
            s.acceleration = {0, 0, 0};
            KeepFinite(s);
        }
        for (int sweep = 0; sweep < 4; ++sweep) {
            bool resolved = false;
            for (size_t i = 0; i < scene.size(); ++i)
                for (size_t j = i + 1; j < scene.size(); ++j) {
                    if (!scene[i].physics && !scene[j].physics) continue;
                    if (scene[i].type == kSkybox || scene[j].type == kSkybox) continue;
                    const physics::OBB a = physics::MakeOBB(scene[i]), b = physics::MakeOBB(scene[j]);
                    if (!IsFinite(a) || !IsFinite(b)) continue;
                    float3 normal;
                    float depth = 0;
                    if (!physics::Intersects(a, b, normal, depth)) continue;
                    physics::ResolveCollision(scene[i], scene[j], a, b, normal, depth);
                    KeepFinite(scene[i]);
                    KeepFinite(scene[j]);
                    resolved = true;
                }
            if (!resolved) break;
        }
        for (shapeProp& s : scene) {
            if (!s.physics) continue;
            CapSpin(s.angularVelocity);
            if (dot(s.angularVelocity, s.angularVelocity) < 9e-4f) s.angularVelocity = {0, 0, 0};
        }
    }
}

using box_scene::Box;

struct Random {
    std::mt19937 engine;
    float operator()(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); }
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); }
};

// The floor, a tilted static ramp, a sky box and a body without vertices take part in every scene.
std::vector<shapeProp> Surroundings(Random& r) {
    std::vector<shapeProp> scene{Box({0, -0.5f, 0}, {30, 1, 30}, false)};
    shapeProp ramp = Box({r(-6, 6), 0.5f, r(-6, 6)}, {4, 0.4f, 3}, false);
    ramp.rotation = {r(-25, 25), r(0, 90), r(-25, 25)};
    scene.push_back(ramp);
    shapeProp sky = Box({0, 0, 0}, {100, 100, 100}, false);
    sky.type = kSkybox;
    scene.push_back(sky);
    shapeProp bare;
    bare.physics = true;
    bare.position = {r(-3, 3), 6, r(-3, 3)};
    scene.push_back(bare);
    return scene;
}

void Vary(Random& r, shapeProp& s) {
    s.scale = {r(0.4f, 1.6f), r(0.4f, 1.6f), r(0.4f, 1.6f)};
    s.mass = r.Int(0, 4) == 0 ? 0.0f : r(0.2f, 5.0f);
    s.restitution = r(0, 1);
}

std::vector<shapeProp> Stacks(Random& r) {
    std::vector<shapeProp> scene = Surroundings(r);
    for (int tower = 0; tower < 5; ++tower) {
        const float x = r(-8, 8), z = r(-8, 8);
        float y = 0.5f;
        for (int level = 0; level < 8; ++level) {
            shapeProp s = Box({x + r(-0.1f, 0.1f), y, z + r(-0.1f, 0.1f)}, {1, 1, 1}, true);
            Vary(r, s);
            s.rotation.y = r(-10, 10);
            y += s.scale.y + r(-0.05f, 0.02f);  // some start slightly sunk into the one below
            scene.push_back(s);
        }
    }
    return scene;
}

// Bodies dropped into one small volume, many of them deep inside each other from the start.
std::vector<shapeProp> Pile(Random& r) {
    std::vector<shapeProp> scene = Surroundings(r);
    for (int i = 0; i < 45; ++i) {
        shapeProp s = Box({r(-2, 2), r(0.5f, 5), r(-2, 2)}, {1, 1, 1}, true);
        Vary(r, s);
        s.rotation = {r(-180, 180), r(-180, 180), r(-180, 180)};
        s.angularVelocity = {r(-3, 3), r(-3, 3), r(-3, 3)};
        scene.push_back(s);
    }
    return scene;
}

// Heavy, fast bodies fired through rows of resting ones, which they push far within one substep.
std::vector<shapeProp> FastBodies(Random& r) {
    std::vector<shapeProp> scene = Surroundings(r);
    for (int i = 0; i < 36; ++i) {
        shapeProp s = Box({static_cast<float>(i % 6) * 1.05f - 3, 0.5f + static_cast<float>(i / 18),
                           static_cast<float>(i / 6 % 3) * 1.05f - 1},
                          {1, 1, 1}, true);
        Vary(r, s);
        scene.push_back(s);
    }
    for (int i = 0; i < 6; ++i) {
        shapeProp s = Box({r(-12, -9), r(0.5f, 2.5f), r(-1.5f, 1.5f)}, {0.6f, 0.6f, 0.6f}, true);
        s.mass = r(20, 80);
        s.velocity = {r(40, 120), r(-2, 6), r(-5, 5)};
        s.angularVelocity = {r(-8, 8), r(-8, 8), r(-8, 8)};
        scene.push_back(s);
    }
    return scene;
}

// The first object and frame at which the two scenes differ, or an empty text.
std::string Difference(const std::vector<shapeProp>& a, const std::vector<shapeProp>& b, int frame) {
    for (size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i].position, &b[i].position, sizeof(float3)) != 0 ||
            std::memcmp(&a[i].rotation, &b[i].rotation, sizeof(float3)) != 0)
            return "object " + std::to_string(i) + " differs after frame " + std::to_string(frame) + ": (" +
                   std::to_string(a[i].position.x) + ", " + std::to_string(a[i].position.y) + ", " +
                   std::to_string(a[i].position.z) + ") against (" + std::to_string(b[i].position.x) + ", " +
                   std::to_string(b[i].position.y) + ", " + std::to_string(b[i].position.z) + ")";
    return {};
}

// Both ways from the same start, compared after every frame; frame times as a player gets them:
// mostly 1/60 s, now and then a long one.
void ExpectSameAsAllPairs(std::vector<shapeProp> (*make)(Random&)) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Random r{std::mt19937(seed)};
        std::vector<shapeProp> ours = make(r);
        std::vector<shapeProp> plain = ours;
        for (int frame = 0; frame < 300; ++frame) {
            const float dt = frame % 50 == 7 ? 0.1f : 1.0f / 60.0f;
            phy.updatePhysics(ours, dt);
            AllPairsStep(plain, dt);
            const std::string difference = Difference(ours, plain, frame);
            ASSERT_TRUE(difference.empty()) << difference;
        }
    }
}

}  // namespace

TEST(BroadPhase, StacksMatchTheAllPairsSweep) { ExpectSameAsAllPairs(Stacks); }
TEST(BroadPhase, PilesMatchTheAllPairsSweep) { ExpectSameAsAllPairs(Pile); }
TEST(BroadPhase, FastBodiesMatchTheAllPairsSweep) { ExpectSameAsAllPairs(FastBodies); }
