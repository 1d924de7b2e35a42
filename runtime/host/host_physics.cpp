// Host functions on physics and animation: the context's scene handed to their queries.
#include "runtime/animation/animation.h"
#include "runtime/host/host_context.h"
#include "runtime/host/host_functions.h"
#include "runtime/physics/physics.h"

namespace KXAPIHost {
namespace {

// A null context turns into a null scene, which is handed on like any other, so the wrappers below
// make no checks of their own.
std::vector<shapeProp>* Scene(void* ctx) {
    Context* c = static_cast<Context*>(ctx);
    return c ? c->scene : nullptr;
}

}  // namespace

// These queries get the scene vector itself and search it without the context's index, so they
// neither depend on that cache nor refresh it.
bool Overlap(void* ctx, uint64_t a, uint64_t b) { return physics_queries::Overlap(Scene(ctx), a, b); }
bool Fallen(void* ctx, uint64_t id) { return physics_queries::Fallen(Scene(ctx), id); }
bool AddImpulse(void* ctx, uint64_t id, const float* impulse) {
    return physics_queries::AddImpulse(Scene(ctx), id, impulse);
}
bool GetVelocity(void* ctx, uint64_t id, float* out) { return physics_queries::GetVelocity(Scene(ctx), id, out); }
// Origin, direction and both result pointers are passed through unchecked.
bool Raycast(void* ctx, const float* origin, const float* direction, float maxDistance, uint64_t* hitId,
             float* hitDistance) {
    return physics_queries::Raycast(Scene(ctx), origin, direction, maxDistance, hitId, hitDistance);
}
// Goes to the animation code, not to the physics queries.
bool PlayAnimation(void* ctx, uint64_t id, uint8_t clip) { return Anim::PlayAnimation(Scene(ctx), id, clip); }

}  // namespace KXAPIHost
