/* Host calls with long texts in the player: opens the level with the 250-byte name, finds the
 * object with the 300-byte name, moves it to the origin and looks straight down on it. The
 * 100 KiB log line comes at shutdown, when the test reads the output (a full pipe would stall
 * the frames before). */
#include <stdio.h>
#include <string.h>

#include "KXAPI.h"

static const KXAPI_HostTable* T;
static int frame;
static char levelName[251];
static char objectName[301];
static char logLine[100 * 1024 + 1];

KXAPI_EXPORT int32_t KXAPI_Initialize(const KXAPI_HostTable* table) {
    T = table;
    memset(levelName, 'L', 250);
    memset(objectName, 'C', 300);
    memset(logLine, 'g', sizeof logLine - 1);
    return 1;
}

KXAPI_EXPORT void KXAPI_Update(float dt) {
    (void)dt;
    ++frame;
    if (frame == 1) {
        T->OpenLevel(T->context, levelName);
        return;
    }
    const KXAPI_ObjectId id = T->FindObject(T->context, objectName);
    const float origin[3] = {0, 0, 0}, eye[3] = {0, 6, 0}, down[3] = {0, -1, 0};
    const bool moved = T->SetPosition(T->context, id, origin);
    const bool looking = T->SetCameraState(T->context, eye, down);
    if (frame == 2) {
        char line[200];
        snprintf(line, sizeof line, "top down: found %d moved %d looking %d", id != KXAPI_INVALID_ID, moved,
                 looking);
        T->Log(T->context, line);
    }
}

KXAPI_EXPORT void KXAPI_Shutdown(void) { T->Log(T->context, logLine); }
