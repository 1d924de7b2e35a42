// Boxes falling onto a plane and settling: steps per second of the player's physics against
// Bullet on the same scene with the same fixed step, each side the median of runs taken in
// turns: 500 boxes (Bullet with and without sleeping bodies), then the scaling from 100 to 2000
// boxes against Bullet awake.
//   bench_physics [steps at 500 boxes]
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/table_row.h"
#include "bench/turns.h"
#include "runtime/physics/physics.h"
#include "tests/runtime/physics/box_scene.h"

namespace {

// Side divides the box count by this, so a layer holds side * side boxes. Rounding the side up
// leaves the last layer part empty when the count does not fit exactly: 1000 boxes give a side of
// 15, four full layers of 225 and 100 boxes in the fifth.
constexpr int kLayers = 5;
constexpr float kStep = 1.0f / 120.0f;

using box_scene::Box;

// Boxes in five layers of a square grid wide enough for them (10 by 10 for 500).
int Side(int boxes) { return static_cast<int>(std::ceil(std::sqrt(boxes / static_cast<double>(kLayers)))); }

// Fills a row along x, then rows along z, then the next layer. With a side of 10, box 123 has x 3,
// z 2 and layer 1, so it starts at (-2.4, 2.5, -4). The 1.5 spacing leaves gaps of 0.5 between
// unit boxes, and each layer is shifted by 0.1 so boxes land off centre on those below.
float3 Start(int i, int side) {
    const int x = i % side, z = (i / side) % side, layer = i / (side * side);
    const float offset = side * 0.7f;  // 7 for the 10 by 10 grid
    return {x * 1.5f - offset + 0.1f * layer, 1.0f + layer * 1.5f, z * 1.5f - offset};
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Builds a new scene on each call, so every run starts from the same positions, and times only the
// stepping. The mean height is written to restingHeight; boxes must be at least 1, since the mean
// divides by their number.
double OurStepsPerSecond(int boxes, int steps, float& restingHeight) {
    // The ground takes index 0, which is why the height loop below starts at 1.
    std::vector<shapeProp> scene{Box({0, -0.5f, 0}, {40, 1, 40}, false)};
    for (int i = 0; i < boxes; ++i) scene.push_back(Box(Start(i, Side(boxes)), {1, 1, 1}, true));
    const auto start = std::chrono::steady_clock::now();
    for (int s = 0; s < steps; ++s) phy.updatePhysics(scene, kStep);
    const double seconds = Seconds(start);
    restingHeight = 0;
    for (size_t i = 1; i < scene.size(); ++i) restingHeight += scene[i].position.y;
    restingHeight /= static_cast<float>(scene.size() - 1);
    return steps / seconds;
}

// Does the same as OurStepsPerSecond with a Bullet world made for this call. The world is declared
// after the objects it is given pointers to, so it is destroyed before them.
double BulletStepsPerSecond(int boxes, int steps, bool sleeping, float& restingHeight) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    // Set explicitly because Bullet's own default gravity is -10 along y.
    world.setGravity(btVector3(0, -0.98f, 0));

    // Bullet takes half extents, so these match the 40 by 1 by 40 ground and the unit boxes of the
    // other scene. All the boxes share one shape, which outlives the bodies using it.
    btBoxShape ground(btVector3(20, 0.5f, 20)), cube(btVector3(0.5f, 0.5f, 0.5f));
    std::vector<btDefaultMotionState*> states;
    std::vector<btRigidBody*> bodies;
    auto add = [&](btCollisionShape* shape, float mass, float3 at) {
        btVector3 inertia(0, 0, 0);
        // A mass of 0 makes the body static in Bullet, and its inertia stays zero.
        if (mass > 0) shape->calculateLocalInertia(mass, inertia);
        auto* state = new btDefaultMotionState(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
        btRigidBody::btRigidBodyConstructionInfo info(mass, state, shape, inertia);
        info.m_linearDamping = 0.08f;
        info.m_angularDamping = 0.8f;
        info.m_friction = 0.35f;
        info.m_restitution = 0.15f;
        auto* body = new btRigidBody(info);
        // Keeps the body simulated even once it has come to rest.
        if (!sleeping) body->setActivationState(DISABLE_DEACTIVATION);
        world.addRigidBody(body);
        states.push_back(state);
        bodies.push_back(body);
    };
    add(&ground, 0, {0, -0.5f, 0});
    for (int i = 0; i < boxes; ++i) add(&cube, 1, Start(i, Side(boxes)));

    const auto start = std::chrono::steady_clock::now();
    // The elapsed time equals the fixed step, so each call advances exactly one step. With
    // Bullet's default fixed step of 1/60 s, calls of 1/120 s would not each simulate a step.
    for (int s = 0; s < steps; ++s) world.stepSimulation(kStep, 1, kStep);
    const double seconds = Seconds(start);
    restingHeight = 0;
    for (size_t i = 1; i < bodies.size(); ++i) restingHeight += bodies[i]->getWorldTransform().getOrigin().y();
    restingHeight /= static_cast<float>(bodies.size() - 1);
    // The world keeps plain pointers, so a body leaves it before being deleted. The motion states
    // go last because the bodies point to them.
    for (btRigidBody* body : bodies) {
        world.removeRigidBody(body);
        delete body;
    }
    for (btDefaultMotionState* state : states) delete state;
    return steps / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 1. The default of 1200 steps is 10
    // simulated seconds.
    const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1200;
    // Each run overwrites its height, so the line printed below shows the last run of each kind,
    // and ourHeight comes from the turns against sleeping Bullet.
    float ourHeight = 0, awakeHeight = 0, sleepingHeight = 0;
    // Our bodies never sleep; Bullet is measured both ways.
    const Turns awake = InTurns(
        5, [&] { return OurStepsPerSecond(500, steps, ourHeight); },
        [&] { return BulletStepsPerSecond(500, steps, false, awakeHeight); });
    const Turns sleeping = InTurns(
        3, [&] { return OurStepsPerSecond(500, steps, ourHeight); },
        [&] { return BulletStepsPerSecond(500, steps, true, sleepingHeight); });
    std::printf("500 boxes, %d steps of 1/120 s; mean resting height: ours %.2f, Bullet awake %.2f, sleeping %.2f\n",
                steps, ourHeight, awakeHeight, sleepingHeight);
    PrintTurns("500 boxes, against Bullet awake (steps per second)", awake, "steps/s", 0);
    PrintTurns("500 boxes, against Bullet sleeping (steps per second)", sleeping, "steps/s", 0);
    // These figures are rates, so a higher ratio is better: 900 steps/s against 1000 gives 0.90,
    // which meets the target. The target is only printed here; it does not change the exit code.
    TableRow("physics, 500 boxes, Bullet awake", Cell(awake.Ours(), "steps/s", 0), Cell(awake.Peer(), "steps/s", 0),
             awake.Ratio(), ">= 0.88");
    TableRow("physics, 500 boxes, Bullet sleeping", Cell(sleeping.Ours(), "steps/s", 0),
             Cell(sleeping.Peer(), "steps/s", 0), sleeping.Ratio(), "none");

    // The same scene at other sizes, over half the steps: the boxes land and settle within them.
    for (int boxes : {100, 250, 1000, 2000}) {
        // Both sides need somewhere to write their height; at these sizes it is not reported.
        float height = 0;
        const Turns t = InTurns(
            3, [&] { return OurStepsPerSecond(boxes, steps / 2, height); },
            [&] { return BulletStepsPerSecond(boxes, steps / 2, false, height); });
        const std::string name = std::to_string(boxes) + " boxes";
        PrintTurns(name + ", " + std::to_string(steps / 2) + " steps, against Bullet awake (steps per second)", t,
                   "steps/s", 0);
        TableRow("physics, " + name + ", Bullet awake", Cell(t.Ours(), "steps/s", 0), Cell(t.Peer(), "steps/s", 0),
                 t.Ratio(), "none");
    }
    return 0;
}
