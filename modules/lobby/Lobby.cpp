// Lobby: keeps the camera at the object named "Player", looking along its rotation.
#include "KXAPI.h"

namespace {

const KXAPI_HostTable* host = nullptr;
KXAPI_ObjectId Player = 0;

}  // namespace

extern "C" {

KXAPI_EXPORT int32_t KXAPI_Initialize(const KXAPI_HostTable* table) {
    // Returning before host is set keeps a table of another version or a shorter layout from being
    // used.
    if (!table || table->version != KXAPI_VERSION || table->size < KXAPI_HOST_TABLE_SIZE) return 0;
    host = table;
    Player = host->FindObject(host->context, "Player");
    return 1;
}

// Uses host unchecked, so it must run only between a successful KXAPI_Initialize and
// KXAPI_Shutdown. When a host call reports failure, the camera state is not set in this frame.
KXAPI_EXPORT void KXAPI_Update(float) {
    float position[3], rotation[3], forward[3];
    if (!host->GetPosition(host->context, Player, position)) return;
    if (!host->GetRotation(host->context, Player, rotation)) return;
    if (!host->CalcCameraForward(host->context, rotation, forward)) return;
    host->SetCameraState(host->context, position, forward);
}

KXAPI_EXPORT void KXAPI_Shutdown() { host = nullptr; }

}  // extern "C"
