// Copies a loaded glTF document into the engine's records: geometry, zones, nodes, scenes,
// skins with their bone weights and animation clips.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <type_traits>

#include "core/import/gltf_accessor.h"
#include "core/import/gltf_load.h"
#include "core/import/gltf_reader.h"
#include "core/scene/math.h"

namespace meshImport {
namespace {

// Vertex and index numbers are stored as uint32_t. Holding every count and running total to this
// limit, summed in 64 bits before the test, means the later narrowing casts lose nothing.
constexpr uint64_t kMaxElements = std::numeric_limits<uint32_t>::max();  // 2^32 - 1

// tinygltf marks an absent reference with -1, so an absent index and one past the end are refused
// alike. Callers that treat a reference as optional test its sign first.
bool InRange(int index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

// Whether every one of n floats is finite: a NaN or an infinity can be neither drawn nor saved,
// so the import refuses it where it is read (the commit does not look again).
bool AllFinite(const float* values, size_t n) {
    bool finite = true;
    // The loop has no early exit, so its cost does not depend on the values. With n equal to 0 the
    // answer is true.
    for (size_t i = 0; i < n; ++i) finite &= std::isfinite(values[i]);
    return finite;
}

// A double beyond the float range becomes an infinity: false then.
template <size_t N>
bool CopyDoubles(const std::vector<double>& src, float* dst) {
    // src must hold at least N values, which the callers ensure by testing its size. All N floats
    // are written even when the answer is false, and dst must have them side by side, as in the x,
    // y, z of a vector.
    for (size_t i = 0; i < N; ++i) dst[i] = NarrowToFloat(src[i]);
    return AllFinite(dst, N);
}

// Positions 0 .. n of a generated sequence, as a random-access iterator: vector::insert takes
// the count at once, sizes its storage once and constructs each element from make(i), without
// zero filling first. Its reference is a value, not a reference into a sequence; the range
// insert only copies from it.
template <class Make>
class Generated {
public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = std::invoke_result_t<const Make&, size_t>;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = value_type;

    // Only the address of make is kept, so the callable must outlive the iterator and all its
    // copies.
    Generated(const Make& make, size_t i) : make_(&make), i_(i) {}
    value_type operator*() const { return (*make_)(i_); }
    value_type operator[](difference_type d) const { return (*make_)(i_ + static_cast<size_t>(d)); }
    Generated& operator++() {
        ++i_;
        return *this;
    }
    Generated operator++(int) {
        Generated old = *this;
        ++i_;
        return old;
    }
    Generated& operator--() {
        --i_;
        return *this;
    }
    Generated operator--(int) {
        Generated old = *this;
        --i_;
        return old;
    }
    Generated& operator+=(difference_type d) {
        i_ += static_cast<size_t>(d);
        return *this;
    }
    Generated& operator-=(difference_type d) {
        i_ -= static_cast<size_t>(d);
        return *this;
    }
    Generated operator+(difference_type d) const { return Generated(*make_, i_ + static_cast<size_t>(d)); }
    Generated operator-(difference_type d) const { return Generated(*make_, i_ - static_cast<size_t>(d)); }
    // The distance between the two ends is how vector::insert learns the element count before it
    // makes any element.
    difference_type operator-(const Generated& other) const {
        return static_cast<difference_type>(i_) - static_cast<difference_type>(other.i_);
    }
    auto operator<=>(const Generated& other) const { return i_ <=> other.i_; }
    bool operator==(const Generated& other) const { return i_ == other.i_; }

private:
    const Make* make_;
    size_t i_;
};

// make(i) supplies element i, for i from 0 to n - 1. It may read other lists but must not read or
// hold pointers into out, whose storage can move during the insert.
template <class T, class Make>
void AppendGenerated(std::vector<T>& out, size_t n, const Make& make) {
    out.insert(out.end(), Generated<Make>(make, 0), Generated<Make>(make, n));
}

// Appends positions as (x, y, z, 1) vertices, each written once; false when any is not finite.
bool AppendPositions(const AccessorSpan& span, std::vector<float4>& out) {
    bool finite = true;
    AppendGenerated(out, span.count, [&](size_t i) {
        // This reads three packed floats whatever the span says, so the caller must have checked
        // for a float VEC3 accessor. LoadAt copies bytes, so a stride that leaves the floats
        // unaligned is fine.
        const float3 p = LoadAt<float3>(span.data + i * span.stride);
        // A bad vertex is still appended and only the flag records it. The caller must then give
        // up on the whole import, because out already holds the new elements.
        finite &= std::isfinite(p.x) & std::isfinite(p.y) & std::isfinite(p.z);
        return float4(p, 1.0f);
    });
    return finite;
}

// Float and double accessors can hold values no float holds; integer ones cannot.
bool MayHoldNonFinite(const AccessorSpan& span) {
    return span.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT || span.componentType == TINYGLTF_COMPONENT_TYPE_DOUBLE;
}

// Glue between reading steps: the state one import builds up.
struct GltfReader {
    // Both references belong to ReadGltf and must outlive the reader. Accessor spans also point
    // into the model's buffers, so the model must not change while it is being read.
    const tinygltf::Model& model;
    GltfData& out;
    std::vector<int32_t> meshSkin;                // skin of each mesh, -1 none, -2 two skins
    std::vector<std::vector<uint32_t>> skinBones; // bone index of each joint of each skin
    // Zone ids run on across meshes: two meshes with 2 and 3 primitives get ids 0 to 1 and 2 to 4.
    int32_t zoneCounter = 0;

    // The steps depend on each other. Nodes fills out.nodes and meshSkin, which Scenes, Skins,
    // Animations and the primitive loop use, and Skins fills skinBones, which Weights indexes.
    // Each step returns false to abandon the import and leaves its partial output behind.
    bool Nodes();
    bool NoCycles() const;
    bool Scenes();
    bool Skins();
    bool Animations();
    bool Sampler(const tinygltf::AnimationSampler& in, shapeAnimationSampler& s, uint64_t& keys, uint64_t& outputs);
    // Only saves reallocations. Primitive makes its own checks and gives the same result without
    // it.
    void Reserve();
    bool Primitive(const tinygltf::Primitive& p, int32_t skin);
    bool Weights(const tinygltf::Primitive& p, int32_t skin, uint32_t base, uint64_t count);
    template <class Index>
    bool AppendIndices(const AccessorSpan& span, uint64_t count, uint32_t base, std::vector<float3>& zone);
};

bool GltfReader::Nodes() {
    const size_t count = model.nodes.size();
    out.nodes.assign(count, shapeNode{});
    meshSkin.assign(model.meshes.size(), -1);
    for (size_t j = 0; j < count; ++j) {
        const tinygltf::Node& in = model.nodes[j];
        shapeNode& n = out.nodes[j];
        n.name = in.name;
        n.meshIndex = in.mesh;
        n.skinIndex = in.skin;
        // An absent or wrongly sized array leaves the default of shapeNode in place. Only a value
        // that does not fit a finite float fails the import.
        if (in.translation.size() == 3 && !CopyDoubles<3>(in.translation, &n.position.x)) return false;
        if (in.rotation.size() == 4 && !CopyDoubles<4>(in.rotation, &n.rotation.x)) return false;
        if (in.scale.size() == 3 && !CopyDoubles<3>(in.scale, &n.scale.x)) return false;
        if (in.matrix.size() == 16) {
            n.hasMatrix = true;
            if (!CopyDoubles<16>(in.matrix, n.matrix.data())) return false;
        }
        if (InRange(in.mesh, model.meshes.size()) && InRange(in.skin, model.skins.size())) {
            // Records the one skin a mesh is used with. Nodes giving the same mesh skins 1, 1 and
            // 2 move the entry from -1 to 1, keep it at 1, then set it to -2. It stays there,
            // since in.skin is never negative here. A node without a skin does not touch the
            // entry.
            int32_t& skin = meshSkin[static_cast<size_t>(in.mesh)];
            if (skin == -1) skin = in.skin;
            else if (skin != in.skin) skin = -2;
        }
    }
    for (size_t j = 0; j < count; ++j) {
        for (int child : model.nodes[j].children) {
            // This is the only range check on child links. NoCycles and the parentIndex assignment
            // below index out.nodes with them directly.
            if (!InRange(child, count)) return false;
            out.nodes[j].children.push_back(static_cast<uint32_t>(child));
            out.nodes[static_cast<size_t>(child)].parentIndex = static_cast<int32_t>(j);
        }
    }
    return NoCycles();
}

// The children lists must form a forest: a node that is its own descendant fails the import.
bool GltfReader::NoCycles() const {
    // kNew is not reached yet, kOpen is on the path being walked, and kDone has had all its
    // descendants walked. A kDone node is never entered again, so the work grows only with the
    // number of nodes and child links.
    enum : uint8_t { kNew, kOpen, kDone };
    std::vector<uint8_t> state(out.nodes.size(), kNew);
    // The walk keeps its own stack instead of recursing, so a very long chain of nodes in a file
    // uses heap memory and not the call stack.
    std::vector<std::pair<uint32_t, size_t>> stack;  // node, next child to visit
    for (uint32_t root = 0; root < out.nodes.size(); ++root) {
        if (state[root] != kNew) continue;
        state[root] = kOpen;
        stack.assign(1, {root, 0});
        while (!stack.empty()) {
            // These are references into the stack's storage. The emplace_back below may move it,
            // so next is advanced before that and neither name is used afterwards.
            auto& [node, next] = stack.back();
            const auto& children = out.nodes[node].children;
            if (next == children.size()) {
                state[node] = kDone;
                stack.pop_back();
                continue;
            }
            const uint32_t child = children[next++];
            // Meeting an open node means the path has come back to itself. With 0 -> 1 -> 0, node
            // 0 is open when node 1 lists it, so the import fails; a node listing itself is caught
            // the same way.
            if (state[child] == kOpen) return false;
            if (state[child] == kNew) {
                state[child] = kOpen;
                stack.emplace_back(child, 0);
            }
        }
    }
    return true;
}

bool GltfReader::Scenes() {
    for (const tinygltf::Scene& in : model.scenes) {
        shapeScene s;
        s.name = in.name;
        for (int root : in.nodes) {
            // out.nodes must already have its full size here, so Nodes has to run first.
            if (!InRange(root, out.nodes.size())) return false;
            s.rootNodes.push_back(static_cast<uint32_t>(root));
        }
        out.scenes.push_back(std::move(s));
    }
    return true;
}

bool GltfReader::Skins() {
    for (const tinygltf::Skin& in : model.skins) {
        shapeSkin skin;
        skin.name = in.name;
        skin.skeletonNodeIndex = in.skeleton;
        // Stays empty when the skin names no matrices, and every joint then gets the identity.
        std::vector<float4x4> inverseBind;
        if (in.inverseBindMatrices >= 0) {
            if (!InRange(in.inverseBindMatrices, model.accessors.size())) return false;
            const tinygltf::Accessor& a = model.accessors[static_cast<size_t>(in.inverseBindMatrices)];
            AccessorSpan span;
            // The count must match the joints exactly, because matrix k belongs to joint k. The
            // MAT4 test ensures that all 16 floats of each matrix are filled.
            if (a.type != TINYGLTF_TYPE_MAT4 || a.count != in.joints.size() ||
                !ResolveAccessor(model, in.inverseBindMatrices, in.joints.size(), span))
                return false;
            inverseBind.resize(in.joints.size());
            CopyAccessor(span, ValueType::Float, 16, inverseBind.data(), sizeof(float4x4));
            if (MayHoldNonFinite(span) && !AllFinite(inverseBind.data()->data(), inverseBind.size() * 16)) return false;
        }
        std::vector<uint32_t> bones;
        for (size_t k = 0; k < in.joints.size(); ++k) {
            const int joint = in.joints[k];
            if (!InRange(joint, out.nodes.size())) return false;
            const shapeNode& node = out.nodes[static_cast<size_t>(joint)];
            bone b;
            b.name = node.name;
            b.nodeIndex = joint;
            b.position = node.position;
            b.rotation = node.rotation;
            b.scale = node.scale;
            b.inverseBindMatrix = inverseBind.empty() ? float4x4::Identity() : inverseBind[k];
            // Bones of all skins share one list, so the index is the bone's place in out.bones and
            // not in the skin. If skin 0 has 3 joints, the first joint of skin 1 becomes bone 3. A
            // node used by two skins gets a bone in each.
            const auto index = static_cast<uint32_t>(out.bones.size());
            skin.boneIndices.push_back(index);
            bones.push_back(index);
            out.bones.push_back(std::move(b));
        }
        out.skins.push_back(std::move(skin));
        // Pushed once per skin, in file order, so skinBones can be indexed with the skin number
        // that a node carries.
        skinBones.push_back(std::move(bones));
    }
    return true;
}

// Fills s with times and values as floats. Also returns the element counts of both accessors,
// which Animations needs to work out how many values belong to one key.
bool GltfReader::Sampler(const tinygltf::AnimationSampler& in, shapeAnimationSampler& s, uint64_t& keys,
                         uint64_t& outputs) {
    if (!InRange(in.input, model.accessors.size()) || !InRange(in.output, model.accessors.size())) return false;
    const tinygltf::Accessor& input = model.accessors[static_cast<size_t>(in.input)];
    const tinygltf::Accessor& output = model.accessors[static_cast<size_t>(in.output)];
    keys = input.count;
    outputs = output.count;
    if (input.type != TINYGLTF_TYPE_SCALAR) return false;
    // At least one key is required because Animations dereferences the smallest and largest time
    // and divides by a number derived from the key count.
    if (keys < 1 || keys > kMaxElements || outputs < 1 || outputs > kMaxElements) return false;
    s.interpolation = in.interpolation.empty() ? "LINEAR" : in.interpolation;

    AccessorSpan inSpan, outSpan;
    if (!ResolveAccessor(model, in.input, keys, inSpan)) return false;
    const int components = ComponentsOf(output.type);
    // Bounds the total number of floats, not just the elements. For MAT4 outputs, 2^28 elements
    // would make 16 * 2^28 = 2^32 values, one over the limit, and are refused.
    if (components == 0 || static_cast<uint64_t>(components) * outputs > kMaxElements) return false;
    if (!ResolveAccessor(model, in.output, outputs, outSpan)) return false;
    s.outputComponents = static_cast<uint32_t>(components);

    s.inputTimes.resize(keys);
    CopyAccessor(inSpan, ValueType::Float, 1, s.inputTimes.data(), sizeof(float));
    s.outputValues.resize(outputs * static_cast<uint64_t>(components));
    CopyAccessor(outSpan, ValueType::Float, components, s.outputValues.data(), sizeof(float) * components);
    // Times are scanned whatever their stored type, while the output scan is skipped for integer
    // accessors.
    return AllFinite(s.inputTimes.data(), s.inputTimes.size()) &&
           (!MayHoldNonFinite(outSpan) || AllFinite(s.outputValues.data(), s.outputValues.size()));
}

// An animation-pointer target carries its path as a string member "pointer" of the extension.
bool PointerPath(const tinygltf::AnimationChannel& c, std::string& path) {
    auto ext = c.target_extensions.find("KHR_animation_pointer");
    // path is written only on success, so a channel that fails here keeps its empty pointerPath.
    if (ext == c.target_extensions.end() || !ext->second.IsObject() || !ext->second.Has("pointer")) return false;
    const tinygltf::Value& pointer = ext->second.Get("pointer");
    if (!pointer.IsString()) return false;
    path = pointer.Get<std::string>();
    return true;
}

bool GltfReader::Animations() {
    for (const tinygltf::Animation& in : model.animations) {
        shapeAnimation clip;
        clip.name = in.name;
        // Both lists run parallel to clip.samplers and are indexed by the same sampler number.
        std::vector<uint64_t> keyCounts, outputCounts;
        for (const tinygltf::AnimationSampler& sIn : in.samplers) {
            shapeAnimationSampler s;
            uint64_t keys = 0, outputs = 0;
            if (!Sampler(sIn, s, keys, outputs)) return false;
            // Key times are not assumed to be sorted, so the whole list is searched.
            const auto [lo, hi] = std::minmax_element(s.inputTimes.begin(), s.inputTimes.end());
            // The first sampler sets the range and later ones widen it. Without the empty test,
            // the initial start and end of the clip would count as key times. Samplers covering
            // 0.5 to 2 and 0.25 to 1 give 0.25 to 2. The test relies on push_back coming
            // afterwards.
            clip.start = clip.samplers.empty() ? *lo : std::min(clip.start, *lo);
            clip.end = clip.samplers.empty() ? *hi : std::max(clip.end, *hi);
            clip.samplers.push_back(std::move(s));
            keyCounts.push_back(keys);
            outputCounts.push_back(outputs);
        }
        for (const tinygltf::AnimationChannel& cIn : in.channels) {
            if (!InRange(cIn.sampler, clip.samplers.size())) return false;
            shapeAnimationChannel c;
            c.samplerIndex = static_cast<uint32_t>(cIn.sampler);
            c.targetNodeIndex = cIn.target_node;
            const std::string& p = cIn.target_path;
            if (p == "translation" || p == "rotation" || p == "scale" || p == "weights") {
                c.path = p == "translation" ? kPathTranslation
                       : p == "rotation"    ? kPathRotation
                       : p == "scale"       ? kPathScale
                                            : kPathWeights;
                if (!InRange(cIn.target_node, out.nodes.size())) return false;
            } else if ((p == "pointer" || p.empty()) && PointerPath(cIn, c.pointerPath)) {
                c.path = kPathPointer;
            } else {
                return false;
            }
            const shapeAnimationSampler& s = clip.samplers[c.samplerIndex];
            // A cubic spline stores three elements per key: in-tangent, value and out-tangent.
            // Hence 10 keys need 30 outputs, or a multiple of 30.
            const uint64_t perKey = keyCounts[c.samplerIndex] * (s.interpolation == "CUBICSPLINE" ? 3 : 1);
            const uint64_t outputs = outputCounts[c.samplerIndex];
            // The output count must be a whole multiple. As it is at least 1, a count below perKey
            // fails here too, so valuesPerKey cannot become 0.
            if (outputs % perKey != 0) return false;
            // Counts floats per key, without the tangents. Cubic VEC3 data with 10 keys and 30
            // outputs gives 30 / 30 * 3 = 3; linear scalar weights with 5 keys and 20 outputs give
            // 20 / 5 * 1 = 4.
            c.valuesPerKey = static_cast<uint32_t>(outputs / perKey * s.outputComponents);
            clip.channels.push_back(std::move(c));
        }
        out.animations.push_back(std::move(clip));
    }
    return true;
}

bool GltfReader::Weights(const tinygltf::Primitive& p, int32_t skin, uint32_t base, uint64_t count) {
    // A mesh with no skin (-1) or with two different ones (-2) is imported without bone weights,
    // which is not an error. Neither is a primitive that lacks joints or weights.
    if (skin < 0) return true;
    auto joints = p.attributes.find("JOINTS_0");
    auto weights = p.attributes.find("WEIGHTS_0");
    if (joints == p.attributes.end() || weights == p.attributes.end()) return true;
    AccessorSpan jointSpan, weightSpan;
    if (!ResolveAccessor(model, joints->second, count, jointSpan) ||
        !ResolveAccessor(model, weights->second, count, weightSpan))
        return false;
    // The zero fill matters: CopyAccessor leaves components the accessor lacks untouched, and a
    // weight left at 0 is skipped below.
    std::vector<uint32_t> jointData(count * 4, 0);
    std::vector<float> weightData(count * 4, 0.0f);
    CopyAccessor(jointSpan, ValueType::Uint32, 4, jointData.data(), 4 * sizeof(uint32_t));
    CopyAccessor(weightSpan, ValueType::Float, 4, weightData.data(), 4 * sizeof(float));
    const std::vector<uint32_t>& bones = skinBones[static_cast<size_t>(skin)];
    for (uint64_t i = 0; i < count; ++i) {
        for (size_t k = 0; k < 4; ++k) {
            const float w = weightData[i * 4 + k];
            const uint32_t joint = jointData[i * 4 + k];
            // Written as a negated comparison so that NaN is skipped together with zero and
            // negative weights. The finite test below is therefore reached only by positive values
            // and can fail only on infinity. A joint number beyond the skin's list is dropped and
            // does not fail the import.
            if (!(w > 0) || joint >= bones.size()) continue;
            if (!std::isfinite(w)) return false;
            // Weights are stored per bone and name the vertex by its place in the whole mesh: with
            // base 100, the primitive's vertex 2 is recorded as 102.
            out.bones[bones[joint]].weights.push_back({base + static_cast<uint32_t>(i), w});
        }
    }
    return true;
}

// Sizes the output lists once for every primitive whose accessors fit their buffers.
void GltfReader::Reserve() {
    uint64_t vertices = 0, indices = 0;
    AccessorSpan span;
    for (const tinygltf::Mesh& m : model.meshes) {
        for (const tinygltf::Primitive& p : m.primitives) {
            auto position = p.attributes.find("POSITION");
            // Any trouble just ends the method with nothing reserved. Primitive meets the same
            // data later and decides whether the import fails.
            if (position == p.attributes.end() || !InRange(position->second, model.accessors.size())) return;
            const uint64_t count = model.accessors[static_cast<size_t>(position->second)].count;
            // Checking the accessor against its buffer before counting it keeps a huge count with
            // no data behind it from causing a huge allocation.
            if (!ResolveAccessor(model, position->second, count, span)) return;
            vertices += count;
            if (p.indices < 0) {
                // Without an index accessor, Primitive generates one index per vertex.
                indices += count;
            } else {
                if (!InRange(p.indices, model.accessors.size())) return;
                const uint64_t n = model.accessors[static_cast<size_t>(p.indices)].count;
                if (!ResolveAccessor(model, p.indices, n, span)) return;
                indices += n;
            }
            if (vertices > kMaxElements || indices > kMaxElements) return;
        }
    }
    out.mesh.vert.reserve(vertices);
    out.mesh.UV.reserve(vertices);
    out.mesh.VColors.reserve(vertices);
    out.mesh.indices.reserve(indices);
}

// Appends the primitive's indices, each below its vertex count, offset by base, and the
// position of each to the zone, in one pass over the accessor.
template <class Index>
bool GltfReader::AppendIndices(const AccessorSpan& span, uint64_t count, uint32_t base, std::vector<float3>& zone) {
    MeshData& mesh = out.mesh;
    // Pointers are taken after the resize, which may move the storage. mesh.vert does not change
    // during this method, so the vertices pointer holds throughout.
    const size_t first = mesh.indices.size();
    mesh.indices.resize(first + span.count);
    uint32_t* indices = mesh.indices.data() + first;
    const float4* vertices = mesh.vert.data() + base;
    bool inRange = true;
    AppendGenerated(zone, span.count, [&](size_t i) {
        // Index must match the accessor's component type, which the switch in Primitive ensures.
        const uint64_t index = LoadAt<Index>(span.data + i * span.stride);
        // An index past the primitive fails the import; until then it reads the first vertex.
        const bool valid = index < count;
        inRange &= valid;
        // Vertex 0 is a valid stand-by because Primitive refuses empty primitives. With base 100
        // and count 4, index 2 is stored as 102, while index 4 is stored as 100 and makes the
        // method return false.
        const uint32_t used = valid ? static_cast<uint32_t>(index) : 0;
        indices[i] = base + used;
        return vertices[used].xyz();
    });
    return inRange;
}

bool GltfReader::Primitive(const tinygltf::Primitive& p, int32_t skin) {
    // A mode of -1, the value tinygltf gives a primitive before one is set, is read as triangles.
    // Strips, fans, lines and points are refused.
    if (p.mode != TINYGLTF_MODE_TRIANGLES && p.mode != -1) return false;
    MeshData& mesh = out.mesh;

    auto position = p.attributes.find("POSITION");
    if (position == p.attributes.end() || !InRange(position->second, model.accessors.size())) return false;
    const tinygltf::Accessor& pa = model.accessors[static_cast<size_t>(position->second)];
    const uint64_t count = pa.count;
    if (pa.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT || pa.type != TINYGLTF_TYPE_VEC3) return false;
    // The limit applies to the mesh's running total, so base plus any index of this primitive
    // still fits in 32 bits.
    if (count < 1 || count > kMaxElements || mesh.vert.size() + count > kMaxElements) return false;
    AccessorSpan positions, texcoords, indexSpan;
    if (!ResolveAccessor(model, position->second, count, positions)) return false;
    auto uv = p.attributes.find("TEXCOORD_0");
    const bool hasUV = uv != p.attributes.end();
    // Resolved with the position count, so there must be one texture coordinate for each vertex.
    if (hasUV && !ResolveAccessor(model, uv->second, count, texcoords)) return false;
    uint64_t indexCount = count;
    if (p.indices >= 0) {
        if (!InRange(p.indices, model.accessors.size())) return false;
        const tinygltf::Accessor& ia = model.accessors[static_cast<size_t>(p.indices)];
        indexCount = ia.count;
        if (ia.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE &&
            ia.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT &&
            ia.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT)
            return false;
        if (indexCount < 1 || indexCount > kMaxElements || !ResolveAccessor(model, p.indices, indexCount, indexSpan))
            return false;
    }
    // Three indices form a triangle: 36 make 12 triangles, 7 are refused. Without an index
    // accessor this tests the vertex count.
    if (indexCount % 3 != 0) return false;

    // Must be read before the positions are appended, as it is the number of the primitive's first
    // vertex in the shared list.
    const auto base = static_cast<uint32_t>(mesh.vert.size());
    // Positions are three floats each (checked above).
    if (!AppendPositions(positions, mesh.vert)) return false;
    // Taken after the append, which may move the vertices. It stays valid below because only other
    // lists grow from here on.
    const float4* vertices = mesh.vert.data() + base;
    // Not resize(n, value): its fill loop runs into a store-forwarding stall on float3.
    AppendGenerated(mesh.VColors, count, [](size_t) { return float3(1, 1, 1); });
    if (!Weights(p, skin, base, count)) return false;
    if (hasUV) {
        // vert, VColors and UV stay the same length after every primitive, so UV holds exactly
        // base entries here and the new ones begin at base.
        mesh.UV.resize(base + count);
        float2* uv = mesh.UV.data() + base;
        CopyAccessor(texcoords, ValueType::Float, 2, uv, sizeof(float2));
        if (MayHoldNonFinite(texcoords) && !AllFinite(&uv->x, count * 2)) return false;
    } else {
        // Without texture coordinates, UVs are computed from the vertex's x and z.
        AppendGenerated(mesh.UV, count, [&](size_t i) { return PlanarUV(vertices[i].x, vertices[i].z); });
    }

    const int32_t zoneId = zoneCounter++;
    // A primitive without a material gets no entry here but still has its zone.
    if (p.material >= 0) mesh.MatAssignments[zoneId] = p.material;
    // The zone keeps one position per index, not per vertex, so every three in a row form a
    // triangle.
    std::vector<float3>& zone = mesh.MatZones[zoneId];
    if (p.indices < 0) {
        // The vertices are used in order: with base 100 and 3 vertices, the indices are 100, 101
        // and 102.
        AppendGenerated(mesh.indices, indexCount, [&](size_t i) { return base + static_cast<uint32_t>(i); });
        AppendGenerated(zone, indexCount, [&](size_t i) { return vertices[i].xyz(); });
        return true;
    }
    switch (indexSpan.componentType) {
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return AppendIndices<uint8_t>(indexSpan, count, base, zone);
        case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return AppendIndices<uint16_t>(indexSpan, count, base, zone);
        // Only unsigned int can arrive here, since other component types were refused above.
        default: return AppendIndices<uint32_t>(indexSpan, count, base, zone);
    }
}

}  // namespace

// Everything is built in a local GltfData and moved out at the end, so a failed import leaves
// result untouched, however far the steps got.
bool ReadGltf(std::string_view bytes, const std::string& baseDir, GltfData& result) {
    tinygltf::Model model;
    if (!LoadGltfModel(bytes, baseDir, model)) return false;
    GltfData data;
    GltfReader reader{model, data, {}, {}, 0};
    if (!reader.Nodes() || !reader.Scenes() || !reader.Skins() || !reader.Animations()) return false;
    reader.Reserve();
    // Each mesh is read once, however many nodes use it. Its vertices keep the coordinates of the
    // file, as node transforms are stored in out.nodes and not applied here.
    for (size_t m = 0; m < model.meshes.size(); ++m)
        for (const tinygltf::Primitive& p : model.meshes[m].primitives)
            if (!reader.Primitive(p, reader.meshSkin[m])) return false;
    // A document without any primitive is refused, even if it holds nodes or animations.
    if (data.mesh.vert.empty() || data.mesh.indices.empty()) return false;
    data.activeSceneIndex = model.defaultScene;
    result = std::move(data);
    return true;
}

}  // namespace meshImport
