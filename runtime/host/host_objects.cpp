// Host functions on scene objects.
#include <limits>

#include "runtime/host/host_context.h"
#include "runtime/host/host_functions.h"
#include "runtime/host/host_text.h"

namespace KXAPIHost {
namespace {

// The first object with the id, or null.
shapeProp* Object(void* ctx, uint64_t id) {
    // The result points into the scene vector and holds only until objects are added or removed,
    // so callers use it at once and do not keep it.
    Context* c = Ctx(ctx);
    if (!c || !c->scene) return nullptr;
    const auto i = c->index.FindId(*c->scene, id);
    return i ? &(*c->scene)[*i] : nullptr;
}

// The member pointer selects position, rotation or scale, so the three getters share one set of
// checks.
bool Read3(void* ctx, uint64_t id, float* out, float3 shapeProp::*field) {
    if (!out) return false;
    const shapeProp* object = Object(ctx, id);
    if (!object) return false;
    const float3& v = object->*field;
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    return true;
}

// The input is checked in full before the object is touched, so a NaN in one component leaves all
// three as they were. The index stays valid, because neither id, name nor place in the scene
// changes.
bool Write3(void* ctx, uint64_t id, const float* in, float3 shapeProp::*field) {
    if (!in || !Finite3(in)) return false;
    shapeProp* object = Object(ctx, id);
    if (!object) return false;
    object->*field = float3{in[0], in[1], in[2]};
    return true;
}

// Largest value that survives the narrowing to int32_t in SetMaterial.
constexpr uint64_t kInt32Max = std::numeric_limits<int32_t>::max();

}  // namespace

uint64_t FindObject(void* ctx, const char* name) {
    Context* c = Ctx(ctx);
    if (!c || !name || !c->scene) return KXAPI_INVALID_ID;
    const auto i = c->index.FindName(*c->scene, name);
    // With several objects of one name, the id of the one the index finds is returned.
    return i ? (*c->scene)[*i].meshId : KXAPI_INVALID_ID;
}

bool GetPosition(void* ctx, uint64_t id, float* out) { return Read3(ctx, id, out, &shapeProp::position); }
bool SetPosition(void* ctx, uint64_t id, const float* in) { return Write3(ctx, id, in, &shapeProp::position); }
bool GetRotation(void* ctx, uint64_t id, float* out) { return Read3(ctx, id, out, &shapeProp::rotation); }
bool SetRotation(void* ctx, uint64_t id, const float* in) { return Write3(ctx, id, in, &shapeProp::rotation); }
bool GetScale(void* ctx, uint64_t id, float* out) { return Read3(ctx, id, out, &shapeProp::scale); }
bool SetScale(void* ctx, uint64_t id, const float* in) { return Write3(ctx, id, in, &shapeProp::scale); }

bool GetActorName(void* ctx, uint64_t id, char* out) {
    if (!out) return false;
    const shapeProp* object = Object(ctx, id);
    if (!object) return false;
    CopyToBuffer(object->name, out);
    return true;
}

bool GetActorType(void* ctx, uint64_t id, int* out) {
    if (!out) return false;
    const shapeProp* object = Object(ctx, id);
    if (!object) return false;
    *out = object->type;
    return true;
}

bool SetName(void* ctx, const char* name, const uint64_t* id) {
    if (!name || !id) return false;
    shapeProp* object = Object(ctx, *id);
    if (!object) return false;
    object->name = name;
    // The index also looks objects up by name and would still answer to the old one.
    Ctx(ctx)->index.Invalidate();
    return true;
}

// The object keeps its default fields apart from the type, which is stored without a range check.
bool CreateActor(void* ctx, int shapeType) {
    Context* c = Ctx(ctx);
    if (!c || !c->scene) return false;
    shapeProp object;
    object.type = shapeType;
    // Growing the vector can move every object, so pointers from Object are void after this.
    c->scene->push_back(std::move(object));
    c->index.Invalidate();
    return true;
}

// Removes one object per call, even if others carry the same id.
bool DestroyActor(void* ctx, uint64_t id) {
    Context* c = Ctx(ctx);
    if (!c || !c->scene) return false;
    const auto i = c->index.FindId(*c->scene, id);
    if (!i) return false;
    c->scene->erase(c->scene->begin() + static_cast<std::ptrdiff_t>(*i));
    // Erasing place 2 of 5 moves the objects at 3 and 4 down to 2 and 3, so remembered places no
    // longer fit.
    c->index.Invalidate();
    return true;
}

bool SetMaterial(void* ctx, const uint64_t* material, const uint64_t* zone, const uint64_t* id) {
    Context* c = Ctx(ctx);
    if (!c || !c->materials || !material || !zone || !id) return false;
    // The limits are tested on the 64-bit values, before the casts. A zone of 4294967297 would
    // otherwise narrow to 1 and change the wrong zone.
    if (*material >= c->materials->size() || *material > kInt32Max || *zone > kInt32Max) return false;
    shapeProp* object = Object(ctx, *id);
    if (!object) return false;
    const auto it = object->MatAssignments.find(static_cast<int32_t>(*zone));
    // Only a zone that already has an assignment can be changed; unknown zones are not added.
    if (it == object->MatAssignments.end()) return false;
    it->second = static_cast<int32_t>(*material);
    return true;
}

}  // namespace KXAPIHost
