/* Runs the Lobby module that lies beside this one and reports the camera it leaves behind.
 * Built with PROBE_TABLE_SIZE, it hands Lobby a copy of the table with that size field. After
 * Lobby's first update it logs the camera, moves "Player" and logs the camera of the next frame. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "KXAPI.h"

static const KXAPI_HostTable* T;
static KXAPI_HostTable copy;
static void* lobby;
static int32_t (*lobbyInitialize)(const KXAPI_HostTable*);
static void (*lobbyUpdate)(float);
static void (*lobbyShutdown)(void);
static int frame;

/* Tells the test, which cannot read the unflushed log yet, that the frames it waits for ran. */
static void mark_done(void) {
    FILE* f = fopen("module-done", "w");
    if (f) fclose(f);
}

static void log_camera(const char* when) {
    float p[3], f[3];
    char line[200];
    if (!T->GetCameraState(T->context, p, f)) return;
    snprintf(line, sizeof line, "camera %s: %.3f %.3f %.3f looking %.3f %.3f %.3f", when, p[0], p[1], p[2], f[0], f[1],
             f[2]);
    T->Log(T->context, line);
}

KXAPI_EXPORT int32_t KXAPI_Initialize(const KXAPI_HostTable* table) {
    Dl_info self;
    char path[4096];
    if (!dladdr((void*)KXAPI_Initialize, &self) || strlen(self.dli_fname) + 16 > sizeof path) return 0;
    strcpy(path, self.dli_fname);
    char* slash = strrchr(path, '/');
    strcpy(slash ? slash + 1 : path, "Lobby.so");
    lobby = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!lobby) return 0;
    *(void**)&lobbyInitialize = dlsym(lobby, "KXAPI_Initialize");
    *(void**)&lobbyUpdate = dlsym(lobby, "KXAPI_Update");
    *(void**)&lobbyShutdown = dlsym(lobby, "KXAPI_Shutdown");
    T = table;
    copy = *table;
#ifdef PROBE_TABLE_SIZE
    copy.size = PROBE_TABLE_SIZE;
#endif
    log_camera("before");
    if (!lobbyInitialize || !lobbyUpdate || !lobbyShutdown || !lobbyInitialize(&copy)) {
        dlclose(lobby);
        return 0;
    }
    return 1;
}

KXAPI_EXPORT void KXAPI_Update(float dt) {
    lobbyUpdate(dt);
    ++frame;
    if (frame == 1) {
        log_camera("first frame");
        const float moved[3] = {5, 6, 7};
        T->SetPosition(T->context, T->FindObject(T->context, "Player"), moved);
    } else if (frame == 2) {
        log_camera("after the move");
        mark_done();
    }
}

KXAPI_EXPORT void KXAPI_Shutdown(void) {
    lobbyShutdown();
    dlclose(lobby);
    T->Log(T->context, "probe shut down");
}
