// Playback of glTF-style clips on scene objects: samples channels into node poses, builds node
// world matrices and the joint matrices that the renderer skins with. State lives in shapeProp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/scene/math.h"
#include "core/scene/scene.h"

namespace Anim {

struct NodePose {
    float translation[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};  // x, y, z, w
    float scale[3] = {1, 1, 1};
};

// S * R * T of a pose; the rotation is used as stored.
float4x4 Compose(const NodePose& pose);
float4 Slerp(float4 a, float4 b, float t);
// One stored value; 0 past the end. element: 0 in-tangent, 1 value, 2 out-tangent (cubic spline only).
float ReadValue(const shapeAnimationSampler& sampler, size_t key, size_t component, size_t valuesPerKey,
                size_t element);
// The channel's valuesPerKey values at a time, or empty when the sampler holds nothing.
std::vector<float> Sample(const shapeAnimationSampler& sampler, const shapeAnimationChannel& channel, float time);
// World matrix of a node after its ancestors; visit states 0 new, 1 in progress, 2 done. Parent
// cycles end at the node met again. Walks the chain with its own stack, so deep files cannot
// exhaust the call stack.
void BuildWorldMatrices(const shapeProp& object, const std::vector<float4x4>& local, std::vector<float4x4>& world,
                        std::vector<uint8_t>& state, size_t node);
// Advances every object's active clip by dt and recomputes its world and joint matrices.
void UpdateAnims(std::vector<shapeProp>& scene, float dt);

// Starts a clip from its beginning; false when the object or the clip does not exist.
bool PlayAnimation(std::vector<shapeProp>* scene, uint64_t id, uint8_t clip);

}  // namespace Anim
