#include "runtime/host_stubs.h"

namespace KXAPIHost::Unavailable {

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
