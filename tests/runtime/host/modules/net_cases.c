/* A user module that uses the eight network slots of the host table the way a game would;
 * the test starts the peers and calls the exported steps. */
#include <string.h>

#include "KXAPI.h"

static const KXAPI_HostTable* T;

/* Connects, sends a line and receives one reply into out; the three statuses in codes. */
KXAPI_EXPORT void kxtest_client(const char* host, const char* port, const char* ca, char* out, uint64_t size,
                                int codes[3]) {
    codes[0] = T->ConnectServer(host, port, ca);
    codes[1] = T->SendPack("hello from the module\n");
    codes[2] = T->ReceivePack(out, size);
}

KXAPI_EXPORT bool kxtest_lobby(const char* ca, char out[256]) { return T->FindServers(ca, "", out); }

KXAPI_EXPORT bool kxtest_request(const char* host, const char* port, const char* ca, const char* expected) {
    return T->PublishRequest(host, port, ca, expected);
}

KXAPI_EXPORT int kxtest_publish(const char* address, const char* chain, const char* key) {
    return T->PublishServer(address, chain, key);
}

/* Accepts one client and greets it; the Listen status, or 100 + the SSend status on failure. */
KXAPI_EXPORT int kxtest_serve(const char* greeting, void** peerOut) {
    int status = -1;
    void* peer = T->Listen(&status);
    *peerOut = peer;
    if (!peer) return status;
    const int sent = T->SSend(peer, greeting);
    return sent == 0 ? 0 : 100 + sent;
}

KXAPI_EXPORT int32_t KXAPI_Initialize(const KXAPI_HostTable* table) {
    if (!table || table->size < KXAPI_HOST_TABLE_SIZE) return 0;
    T = table;
    return 1;
}
KXAPI_EXPORT void KXAPI_Update(float dt) { (void)dt; }
KXAPI_EXPORT void KXAPI_Shutdown(void) { T = NULL; }
