// A shape as a glTF import leaves it, with every kind of animation record filled.
#pragma once

#include "core/scene/scene.h"

namespace fixture {

// Builds by hand a three-vertex shape whose node tree, skin, bone and animation clip refer to one
// another by index, so the numbers must stay in step with the order of the lists. Node 0 is the
// root and node 1 the arm, which the bone and the first channel name.
inline shapeProp RiggedShape() {
    shapeProp s;
    s.name = "Rig";
    s.type = 10;
    s.vert = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}};
    s.indices = {0, 1, 2};
    s.VColors = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    s.UV = {{0, 0}, {1, 0}};
    s.MatZones = {{0, {{0, 0, 0}}}, {7, {{1, 0, 0}, {0, 1, 0}}}};
    s.MatAssignments = {{0, 1}, {7, 0}};
    s.activeSceneIndex = 0;
    shapeNode root;
    root.name = "root";
    root.children = {1};
    root.rotation = {0.1f, 0.2f, 0.3f, 0.9f};
    shapeNode arm;
    arm.name = "arm";
    arm.parentIndex = 0;
    arm.meshIndex = 0;
    arm.skinIndex = 0;
    arm.hasMatrix = true;
    arm.matrix = float4x4::Translation(1, 2, 3);
    s.nodes = {root, arm};
    s.scenes = {{"Scene", {0}}};
    s.skins = {{"Skin", 0, {0}}};
    bone b;
    b.name = "arm";
    b.nodeIndex = 1;
    b.inverseBindMatrix = float4x4::Identity();
    b.weights = {{0, 0.25f}, {2, 1.0f}};
    s.bones = {b};
    shapeAnimation clip;
    clip.name = "Wave";
    clip.end = 1.5f;
    shapeAnimationSampler sampler;
    sampler.interpolation = "CUBICSPLINE";
    sampler.inputTimes = {0, 1.5f};
    // CUBICSPLINE keeps an in-tangent, a value and an out-tangent for each key, so 2 keys with 3
    // components need 2 * 3 * 3 = 18 floats.
    sampler.outputValues = {0, 0, 0, 1, 1, 1, 0, 0, 0, 2, 2, 2, 0, 0, 0, 3, 3, 3};
    sampler.outputComponents = 3;
    clip.samplers = {sampler};
    clip.channels = {{0, 1, kPathTranslation, 3, ""}, {0, 0, kPathPointer, 3, "/nodes/0/translation"}};
    s.animations = {clip};
    return s;
}

}  // namespace fixture
