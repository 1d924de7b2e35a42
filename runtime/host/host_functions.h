// Host functions of the module interface: objects, camera, input, physics, animation, levels and logging.
// Each takes the table's context pointer first; failures return false (FindObject: the
// all-ones id) and change nothing.
#pragma once

#include <cstdint>

#include "KXAPI/KXAPI.h"

namespace KXAPIHost {

void Log(void* ctx, const char* message);
// Codes outside GLFW's key range read as not pressed, as does a context without a window.
bool IsKeyDown(void* ctx, int key);

// Returns the object's id rather than its place in the scene, because places shift when an object
// is destroyed.
uint64_t FindObject(void* ctx, const char* name);
bool GetPosition(void* ctx, uint64_t id, float* out);
bool SetPosition(void* ctx, uint64_t id, const float* in);
bool GetRotation(void* ctx, uint64_t id, float* out);
bool SetRotation(void* ctx, uint64_t id, const float* in);
bool GetScale(void* ctx, uint64_t id, float* out);
bool SetScale(void* ctx, uint64_t id, const float* in);

bool GetCameraState(void* ctx, float* position, float* forward);
bool SetCameraState(void* ctx, const float* position, const float* forward);
// Writes two doubles, and fails while the window lacks focus.
bool GetMousePos(void* ctx, double* out);
bool CalcCameraForward(void* ctx, const float* angles, float* out);
// Only records the wish in the context; ApplyCursorMode carries it out from the frame loop.
bool SwitchCursor(void* ctx, bool locked);

bool Overlap(void* ctx, uint64_t a, uint64_t b);
bool Fallen(void* ctx, uint64_t id);
bool AddImpulse(void* ctx, uint64_t id, const float* impulse);
bool GetVelocity(void* ctx, uint64_t id, float* out);
bool Raycast(void* ctx, const float* origin, const float* direction, float maxDistance, uint64_t* hitId,
             float* hitDistance);
bool PlayAnimation(void* ctx, uint64_t id, uint8_t clip);

// The out buffer must hold 256 bytes, since the unused tail is zero-filled too; the same goes for
// GetActorName.
bool GetLevelName(void* ctx, char* out);
bool GetActorName(void* ctx, uint64_t id, char* out);
bool GetActorType(void* ctx, uint64_t id, int* out);
// The new object's id is not reported back to the caller.
bool CreateActor(void* ctx, int shapeType);
bool DestroyActor(void* ctx, uint64_t id);
bool SetMaterial(void* ctx, const uint64_t* material, const uint64_t* zone, const uint64_t* id);
bool SetName(void* ctx, const char* name, const uint64_t* id);
// Ids obtained before a successful call belong to the old scene and must be looked up again.
bool OpenLevel(void* ctx, const char* levelName);

}  // namespace KXAPIHost
