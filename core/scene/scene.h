// The scene model shared by the editor and the player: plain value records held in vectors.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/scene/math.h"

struct boneWeight {
    uint32_t vertexIndex = 0;  // index into the owning shape's vert
    float weight = 0;
};

struct bone {
    std::string name;
    int32_t nodeIndex = -1;
    float3 position{0, 0, 0};
    float4 rotation{0, 0, 0, 1};  // quaternion x, y, z, w
    float3 scale{1, 1, 1};
    float4x4 inverseBindMatrix;  // all zero unless an import fills it
    std::vector<boneWeight> weights;
};

struct shapeNode {
    std::string name;
    int32_t parentIndex = -1;
    std::vector<uint32_t> children;
    int32_t meshIndex = -1;
    int32_t skinIndex = -1;
    float3 position{0, 0, 0};
    float4 rotation{0, 0, 0, 1};  // quaternion x, y, z, w
    float3 scale{1, 1, 1};
    bool hasMatrix = false;
    float4x4 matrix;  // local transform when hasMatrix is set
};

struct shapeScene {
    std::string name;
    std::vector<uint32_t> rootNodes;
};

struct shapeSkin {
    std::string name;
    int32_t skeletonNodeIndex = -1;
    std::vector<uint32_t> boneIndices;  // into bones, in joint order
};

struct shapeAnimationSampler {
    std::string interpolation = "LINEAR";  // "LINEAR", "STEP" or "CUBICSPLINE"
    std::vector<float> inputTimes;
    std::vector<float> outputValues;
    uint32_t outputComponents = 0;  // 1, 2, 3, 4, 9 or 16
};

// Channel target paths.
enum : uint8_t {
    kPathTranslation = 0,
    kPathRotation = 1,
    kPathScale = 2,
    kPathWeights = 3,
    kPathPointer = 4,
};

struct shapeAnimationChannel {
    uint32_t samplerIndex = 0;
    int32_t targetNodeIndex = -1;
    uint8_t path = kPathTranslation;
    uint32_t valuesPerKey = 0;
    std::string pointerPath;
};

struct shapeAnimation {
    std::string name;
    float start = 0;
    float end = 0;
    std::vector<shapeAnimationSampler> samplers;
    std::vector<shapeAnimationChannel> channels;
};

struct materialProp {
    std::string name;
    float3 color{1, 1, 1};
    std::string TexPath;  // relative to the project directory; empty for none
    float roughness = 0.5f;
    float metallic = 0;
    float emission = 0;
    float transparency = 0;  // above 0: drawn in the transparent pass
};

// One scene object. Copies keep the source's meshId: the id names mesh data, not an object.
struct shapeProp {
    static std::atomic<uint64_t> nextMeshId;

    uint64_t meshId = nextMeshId.fetch_add(1);
    float3 rotation{0, 0, 0};  // Euler degrees, applied X, then Y, then Z
    float3 position{0, 0, 0};
    float3 scale{1, 1, 1};
    std::vector<float4> vert;
    std::vector<uint32_t> indices;
    float3 lightDirection{-0.45f, -0.75f, -0.5f};
    float lightIntensity = 0.05f;
    float lightRange = 10;
    float3 color{1, 1, 1};
    bool physics = false;
    float mass = 0;
    float restitution = 0.15f;
    float3 acceleration{0, 0, 0};
    float3 velocity{0, 0, 0};
    float3 angularVelocity{0, 0, 0};
    std::string name;
    int32_t type = 0;
    std::unordered_map<int32_t, std::vector<float3>> MatZones;
    std::unordered_map<int32_t, int32_t> MatAssignments;  // zone -> material; -1 is the whole shape
    std::vector<float2> UV;
    std::vector<float3> VColors;
    int32_t wrapType = 0;
    std::vector<bone> bones;
    std::vector<shapeNode> nodes;
    std::vector<shapeScene> scenes;
    std::vector<shapeSkin> skins;
    std::vector<shapeAnimation> animations;
    int32_t activeSceneIndex = -1;
    int32_t activeAnimation = 0;
    float animationTime = 0;
    float animationSpeed = 1;
    bool animationPlaying = true;
    bool animationLoop = true;
    std::vector<float4x4> worldMatrices;
    std::vector<std::vector<float4x4>> jointMatrices;
    bool outlineEnabled = false;
    float3 outlineColor{0, 0, 0};
    float outlineOpacity = 1;
    int32_t outlineWidth = 8;

    shapeProp() = default;
    shapeProp(const shapeProp&) = default;
    shapeProp(shapeProp&&) = default;
    shapeProp& operator=(const shapeProp&) = default;
    shapeProp& operator=(shapeProp&&) = default;
    ~shapeProp() = default;
};

// Built-in shape types by index; mesh imports append their file names.
enum ShapeType : int32_t {
    kCube = 0,
    kSphere = 1,
    kCone = 2,
    kCylinder = 3,
    kTorus = 4,
    kPlane = 5,
    kDLight = 6,
    kPLight = 7,
    kPyramid = 8,
    kSkybox = 9,
};

// The shape-type list. A mesh import on the editor's main thread may append while the
// package-build thread looks names up, so every access takes the lock.
class ShapeTypeList {
public:
    ShapeTypeList(std::initializer_list<std::string> names) : names_(names) {}

    // Appends a name and returns its index.
    int32_t Append(std::string name);
    // Index of the first entry with this name, or -1.
    int32_t Find(std::string_view name) const;
    // Name at an index, or "" when out of range.
    std::string At(size_t index) const;
    size_t Size() const;
    std::vector<std::string> Snapshot() const;
    // Drops entries from the end until size entries remain.
    void Truncate(size_t size);
    // Names the entry at index unless it has a name; entries added before it stay empty.
    void Cover(size_t index, const std::string& name);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> names_;
};

extern ShapeTypeList type;

// The shared settings of a running program.
namespace windowState {
inline std::string PName;
inline std::string LName;
inline std::string ABI;
inline std::string UIPath;
inline std::string fontPath;
inline std::vector<int32_t> Objects;
inline int32_t shadowMap = 1024;
inline float ambientIntensity = 0.001f;
inline int32_t currentShape = -1;
inline bool changes = false;
}  // namespace windowState
