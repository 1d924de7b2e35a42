#include "runtime/host_stubs.h"

namespace KXAPIHost::Unavailable {

bool Overlap(void*, uint64_t, uint64_t) { return false; }
bool Fallen(void*, uint64_t) { return false; }
bool AddImpulse(void*, uint64_t, const float*) { return false; }
bool GetVelocity(void*, uint64_t, float*) { return false; }
bool Raycast(void*, const float*, const float*, float, uint64_t*, float*) { return false; }
bool PlayAnimation(void*, uint64_t, uint8_t) { return false; }

int ConnectServer(const char*, const char*, const char*) { return kStatus; }
bool FindServers(const char*, const char*, char*) { return false; }
int SendPack(const char*) { return kStatus; }
int ReceivePack(char*, uint64_t) { return kStatus; }
int PublishServer(const char*, const char*, const char*) { return kStatus; }
bool PublishRequest(const char*, const char*, const char*, const char*) { return false; }
void* Listen(int* status) {
    if (status) *status = kStatus;
    return nullptr;
}
int SSend(void*, const char*) { return kStatus; }

bool BindUIFunction(void*, KXAPI_UICallback, const char*) { return false; }
bool PlayVideo(void*, const char*, const char*) { return false; }
bool SetText(void*, const char*, const char*) { return false; }
bool SetImage(void*, const char*, const char*) { return false; }

}  // namespace KXAPIHost::Unavailable
