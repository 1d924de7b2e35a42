// Rigid-box physics of the player: gravity, air damping, fixed substeps and oriented-box contacts.
// All state lives in the scene objects; the class only groups the settings and the geometry.
#pragma once

#include <cstdint>
#include <vector>

#include "core/scene/math.h"
#include "core/scene/scene.h"

class physics {
public:
    static inline const float3 gravity{0, -0.98f, 0};
    static constexpr float linearAirResistance = 0.08f;
    static constexpr float angularAirResistance = 0.8f;

    struct OBB {
        float3 center{0, 0, 0};
        float3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        float3 halfExtents{0, 0, 0};
    };

    static float3 Cross(const float3& a, const float3& b);
    static OBB MakeOBB(const shapeProp& shape);
    // Separating-axis test; on overlap writes the normal from a towards b and the depth.
    static bool Intersects(const OBB& a, const OBB& b, float3& normal, float& depth);
    static float3 ContactPoint(const OBB& a, const OBB& b, const float3& n);
    static float3 InverseInertiaWorld(const shapeProp& shape, const OBB& box, const float3& v);
    static void ResolveCollision(shapeProp& a, shapeProp& b, const OBB& boxA, const OBB& boxB, const float3& n,
                                 float depth);
    // Distance t along the normalised direction to the object's box, 0 from inside.
    static bool RayIntersectsShape(const float* origin, const float* direction, const shapeProp& shape, float& t);

    void updatePhysics(std::vector<shapeProp>& scene, float dt);
};

extern physics phy;

// The physics queries of the module interface, on a scene list (null when no level is loaded).
namespace physics_queries {
constexpr uint64_t kNoId = UINT64_MAX;
bool Overlap(const std::vector<shapeProp>* scene, uint64_t a, uint64_t b);
bool Fallen(const std::vector<shapeProp>* scene, uint64_t id);
bool AddImpulse(std::vector<shapeProp>* scene, uint64_t id, const float* impulse);
bool GetVelocity(const std::vector<shapeProp>* scene, uint64_t id, float* velocity);
bool Raycast(const std::vector<shapeProp>* scene, const float* origin, const float* direction, float maxDistance,
             uint64_t* id, float* distance);
}  // namespace physics_queries
