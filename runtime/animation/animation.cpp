/*
 * Advances each object's active clip and turns its node tree into world and joint matrices.
 * UpdateAnims() starts from the nodes' own transforms, lets ApplyClip() overwrite what the clip's
 * channels animate, composes local matrices and chains them through the parents, then combines the
 * results with the inverse bind matrices for each skin. Matrices act on row vectors: translation
 * sits in row 3, and a child's local matrix stands to the left of its parent's world matrix.
 * PlayAnimation() only sets the state that the next update reads.
 */
#include "runtime/animation/animation.h"

#include <algorithm>
#include <cmath>

namespace Anim {

namespace {

bool IsCubic(const shapeAnimationSampler& s) { return s.interpolation == "CUBICSPLINE"; }
bool IsStep(const shapeAnimationSampler& s) { return s.interpolation == "STEP"; }

float4 NormalizedQuat(float4 q) {
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A quaternion of almost no length has no direction to keep and becomes the identity rotation;
    // a NaN length ends up there too.
    return len > 1e-8f ? q * (1.0f / len) : float4{0, 0, 0, 1};
}

float Dot4(float4 a, float4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

bool ValidNode(const shapeProp& o, int64_t index) { return index >= 0 && index < static_cast<int64_t>(o.nodes.size()); }

}  // namespace

float4x4 Compose(const NodePose& p) {
    const float x = p.rotation[0], y = p.rotation[1], z = p.rotation[2], w = p.rotation[3];
    // Rows are the rotated axes. A quarter turn about z has z = w = 0.7071, which makes row 0 (0,
    // 1, 0): x turns into y.
    const float r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y + z * w), 2 * (x * z - y * w)},
                           {2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)},
                           {2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)}};
    float4x4 m;
    // Scaling whole rows applies the scale before the rotation, along the node's own axes.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) m.m[row][col] = r[row][col] * p.scale[row];
    m.m[3][0] = p.translation[0];
    m.m[3][1] = p.translation[1];
    m.m[3][2] = p.translation[2];
    m.m[3][3] = 1;
    return m;
}

float4 Slerp(float4 a, float4 b, float t) {
    a = NormalizedQuat(a);
    b = NormalizedQuat(b);
    float d = Dot4(a, b);
    // q and -q are the same rotation; flipping one makes the blend take the shorter way round.
    if (d < 0) {
        b = b * -1.0f;
        d = -d;
    }
    // Below about 1.8 degrees between the quaternions sinTheta nears zero, so a normalised
    // straight blend avoids the division.
    if (d > 0.9995f) return NormalizedQuat(a + (b - a) * t);
    d = std::clamp(d, -1.0f, 1.0f);
    const float theta = std::acos(d), sinTheta = std::sin(theta);
    return a * (std::sin((1 - t) * theta) / sinTheta) + b * (std::sin(t * theta) / sinTheta);
}

float ReadValue(const shapeAnimationSampler& s, size_t key, size_t component, size_t c, size_t element) {
    // A cubic key holds three groups of c values: in-tangent, value and out-tangent, chosen by
    // element 0, 1 or 2. For key 2, c = 3, element 1 and component 0 the index is 18 + 3 + 0 = 21.
    // Other samplers ignore element and give 6. An index past the data reads as 0.
    const size_t index = IsCubic(s) ? key * 3 * c + element * c + component : key * c + component;
    return index < s.outputValues.size() ? s.outputValues[index] : 0.0f;
}

std::vector<float> Sample(const shapeAnimationSampler& s, const shapeAnimationChannel& channel, float time) {
    const size_t c = channel.valuesPerKey;
    if (c == 0 || s.inputTimes.empty() || s.outputValues.empty()) return {};
    const std::vector<float>& times = s.inputTimes;
    const size_t n = times.size();

    // lo == hi means one key is held without blending, as happens before the first key and after
    // the last.
    size_t lo = 0, hi = 0;
    float u = 0, dt = 0;
    if (time <= times.front()) {
        lo = hi = time >= times.back() ? n - 1 : 0;
    } else if (time >= times.back()) {
        lo = hi = n - 1;
    } else {
        // Finds the first key later than time: with keys 0, 1, 2 and time 1.5, hi is 2, lo is 1
        // and u is 0.5. A NaN time compares false everywhere and yields n, which the next line
        // pulls back into range.
        hi = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), time) - times.begin());
        if (hi >= n) hi = n - 1;
        lo = hi == 0 ? 0 : hi - 1;
        dt = times[hi] - times[lo];
        if (lo != hi && dt > 0) {
            u = std::clamp((time - times[lo]) / dt, 0.0f, 1.0f);
            // std::clamp passes NaN through, so a NaN time is caught here and falls on key lo.
            if (std::isnan(u)) u = 0;
        }
    }

    const bool cubic = IsCubic(s), step = IsStep(s);
    std::vector<float> out(c);
    for (size_t i = 0; i < c; ++i) {
        if (lo != hi && cubic) {
            // Hermite blend of two values and two tangents. Tangents are per unit of time, hence
            // the factor dt. At u = 0.5 the weights of p0, m0, p1 and m1 are 0.5, 0.125, 0.5 and
            // -0.125.
            const float s1 = u, s2 = u * u, s3 = u * u * u;
            const float p0 = ReadValue(s, lo, i, c, 1), m0 = ReadValue(s, lo, i, c, 2) * dt;
            const float p1 = ReadValue(s, hi, i, c, 1), m1 = ReadValue(s, hi, i, c, 0) * dt;
            out[i] = (2 * s3 - 3 * s2 + 1) * p0 + (s3 - 2 * s2 + s1) * m0 + (3 * s2 - 2 * s3) * p1 + (s3 - s2) * m1;
        } else {
            const float a = ReadValue(s, lo, i, c, 1), b = ReadValue(s, hi, i, c, 1);
            out[i] = (step || lo == hi) ? a : a + (b - a) * u;
        }
    }
    if (channel.path == kPathRotation && c == 4) {
        float4 q;
        // Linear rotations are blended again from the raw keys by Slerp(), replacing the
        // per-component result; cubic, stepped and held ones only need unit length.
        if (lo != hi && !cubic && !step) {
            auto quat = [&](size_t key) {
                return float4{ReadValue(s, key, 0, c, 1), ReadValue(s, key, 1, c, 1), ReadValue(s, key, 2, c, 1),
                              ReadValue(s, key, 3, c, 1)};
            };
            q = Slerp(quat(lo), quat(hi), u);
        } else {
            q = NormalizedQuat({out[0], out[1], out[2], out[3]});
        }
        out = {q.x, q.y, q.z, q.w};
    }
    return out;
}

// state is 0 for an untouched node, 1 for one on the current chain and 2 once its world matrix is
// final. Walking up with a list instead of recursion keeps deep trees off the call stack.
void BuildWorldMatrices(const shapeProp& object, const std::vector<float4x4>& local, std::vector<float4x4>& world,
                        std::vector<uint8_t>& state, size_t node) {
    const size_t count = object.nodes.size();
    if (node >= count || state[node] == 2) return;
    if (state[node] == 1) {
        world[node] = local[node];
        state[node] = 2;
        return;
    }
    // The unfinished ancestors of the node, nearest first.
    std::vector<size_t> chain;
    for (size_t current = node;;) {
        state[current] = 1;
        chain.push_back(current);
        const int64_t parent = object.nodes[current].parentIndex;
        if (!ValidNode(object, parent) || state[parent] == 2) break;
        if (state[parent] == 1) {  // a cycle reached this node again
            // Seeding the repeated node with its local matrix ends the climb and gives the
            // multiplication below a defined start.
            world[parent] = local[parent];
            state[parent] = 2;
            break;
        }
        current = static_cast<size_t>(parent);
    }
    // Goes from the farthest ancestor down, so each parent's world matrix is ready before its
    // child uses it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const int64_t parent = object.nodes[*it].parentIndex;
        world[*it] = ValidNode(object, parent) ? local[*it] * world[parent] : local[*it];
        state[*it] = 2;
    }
}

namespace {

float SampleTime(const shapeProp& o, const shapeAnimation& clip) {
    const float duration = clip.end - clip.start;
    if (!(duration > 0)) return clip.start;
    if (o.animationLoop) {
        // animationTime counts from the clip's start. For a clip from 1 to 3, time 5 leaves
        // remainder 1 and samples at 2; time -0.5 is wrapped to 1.5 and samples at 2.5.
        float r = std::fmod(o.animationTime, duration);
        if (r < 0) r += duration;
        return clip.start + r;
    }
    return clip.start + std::clamp(o.animationTime, 0.0f, duration);
}

void ApplyClip(shapeProp& o, float dt, std::vector<NodePose>& poses) {
    if (o.activeAnimation < 0 || o.activeAnimation >= static_cast<int32_t>(o.animations.size())) return;
    // A paused clip skips only this step and is still sampled, so it holds its pose.
    if (o.animationPlaying) o.animationTime += dt * o.animationSpeed;
    const shapeAnimation& clip = o.animations[static_cast<size_t>(o.activeAnimation)];
    const float time = SampleTime(o, clip);
    for (const shapeAnimationChannel& ch : clip.channels) {
        if (!ValidNode(o, ch.targetNodeIndex) || ch.samplerIndex >= clip.samplers.size()) continue;
        if (ch.path != kPathTranslation && ch.path != kPathRotation && ch.path != kPathScale) continue;
        const std::vector<float> v = Sample(clip.samplers[ch.samplerIndex], ch, time);
        if (v.empty()) continue;
        NodePose& pose = poses[static_cast<size_t>(ch.targetNodeIndex)];
        if (ch.path == kPathRotation) {
            if (v.size() < 4) continue;
            // Sample() gives unit quaternions only for exactly four values per key, so the first
            // four are normalised here in any case.
            const float4 q = NormalizedQuat({v[0], v[1], v[2], v[3]});
            pose.rotation[0] = q.x, pose.rotation[1] = q.y, pose.rotation[2] = q.z, pose.rotation[3] = q.w;
        } else {
            if (v.size() < 3) continue;
            float* target = ch.path == kPathTranslation ? pose.translation : pose.scale;
            std::copy_n(v.begin(), 3, target);
        }
    }
}

}  // namespace

void UpdateAnims(std::vector<shapeProp>& scene, float dt) {
    // A bad step counts as no time passed; a NaN added to animationTime would stay there.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    for (shapeProp& o : scene) {
        if (o.nodes.empty()) continue;
        const size_t count = o.nodes.size();
        // Poses are rebuilt from the nodes on every update, so parts without a channel keep their
        // own transform and nothing piles up between frames.
        std::vector<NodePose> poses(count);
        for (size_t i = 0; i < count; ++i) {
            const shapeNode& n = o.nodes[i];
            std::copy_n(&n.position.x, 3, poses[i].translation);
            std::copy_n(&n.rotation.x, 4, poses[i].rotation);
            std::copy_n(&n.scale.x, 3, poses[i].scale);
        }
        if (!o.animations.empty()) ApplyClip(o, dt, poses);

        std::vector<float4x4> local(count);
        // A node that brings its own matrix ignores its pose, so channels aimed at it have no
        // effect.
        for (size_t i = 0; i < count; ++i) local[i] = o.nodes[i].hasMatrix ? o.nodes[i].matrix : Compose(poses[i]);
        o.worldMatrices.assign(count, float4x4::Identity());
        std::vector<uint8_t> state(count, 0);
        for (size_t i = 0; i < count; ++i) BuildWorldMatrices(o, local, o.worldMatrices, state, i);

        o.jointMatrices.clear();
        o.jointMatrices.resize(o.skins.size());
        for (size_t s = 0; s < o.skins.size(); ++s) {
            std::vector<float4x4>& joints = o.jointMatrices[s];
            joints.reserve(o.skins[s].boneIndices.size());
            for (uint32_t b : o.skins[s].boneIndices) {
                if (b >= o.bones.size()) {
                    // The placeholder keeps each joint at the same position as its entry in
                    // boneIndices.
                    joints.push_back(float4x4::Identity());
                    continue;
                }
                const bone& bn = o.bones[b];
                // Reading left to right, a vertex goes into the bone's bind space first and then
                // to where the bone is now.
                joints.push_back(ValidNode(o, bn.nodeIndex)
                                     ? bn.inverseBindMatrix * o.worldMatrices[static_cast<size_t>(bn.nodeIndex)]
                                     : bn.inverseBindMatrix);
            }
        }
    }
}

bool PlayAnimation(std::vector<shapeProp>* scene, uint64_t id, uint8_t clip) {
    if (!scene) return false;
    for (shapeProp& o : *scene) {
        if (o.meshId != id) continue;
        // A clip number out of range leaves the object's current playback untouched; only the
        // first object with the id is considered.
        if (clip >= o.animations.size()) return false;
        o.activeAnimation = clip;
        o.animationTime = 0;
        o.animationPlaying = true;
        return true;
    }
    return false;
}

}  // namespace Anim
