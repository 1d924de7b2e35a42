/* Starts the window test's videos from the level's document and logs what each call returned:
 * "Videos/clip.mp4" on "screen", a missing file on "gone", a text file on "broken". */
#include "KXAPI.h"

static const KXAPI_HostTable* T;

static void play(const char* path, const char* element, const char* started, const char* refused) {
    T->Log(T->context, T->PlayVideo(T->context, path, element) ? started : refused);
}

KXAPI_EXPORT int32_t KXAPI_Initialize(const KXAPI_HostTable* table) {
    T = table;
    play("Videos/clip.mp4", "screen", "clip started", "clip refused");
    play("Videos/missing.mp4", "gone", "missing started", "missing refused");
    play("Videos/notes.mp4", "broken", "notes started", "notes refused");
    return 1;
}

KXAPI_EXPORT void KXAPI_Update(float dt) { (void)dt; }
KXAPI_EXPORT void KXAPI_Shutdown(void) {}
