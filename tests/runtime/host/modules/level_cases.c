/* Switches levels and changes the scene from inside the update entry of the real player.
 * Expects the start level "Start" holding "Player" and a level "Second" holding "Other"
 * and no "Player". Logs "level cases: passed" or the failed cases. */
#include <stdio.h>
#include <string.h>

#include "KXAPI.h"

static const KXAPI_HostTable* T;
static void* X;
static int frame;
static int failed;

static void check(const char* name, bool ok) {
    if (ok) return;
    char line[300];
    snprintf(line, sizeof line, "level case failed: %s", name);
    T->Log(X, line);
    failed = 1;
}

static bool level_is(const char* expected) {
    char name[KXAPI_TEXT_SIZE];
    return T->GetLevelName(X, name) && strcmp(name, expected) == 0;
}

static void first_frame(void) {
    const KXAPI_ObjectId player = T->FindObject(X, "Player");
    float v[3];
    check("start level", level_is("Start") && player != KXAPI_INVALID_ID);
    check("OpenLevel null ctx", !T->OpenLevel(NULL, "Second"));
    check("OpenLevel null name", !T->OpenLevel(X, NULL));
    check("OpenLevel empty name", !T->OpenLevel(X, ""));
    check("OpenLevel missing level", !T->OpenLevel(X, "Missing"));
    check("OpenLevel outside Levels", !T->OpenLevel(X, "../Start"));
    check("failed switches keep the level", level_is("Start") && T->FindObject(X, "Player") == player &&
                                                T->GetPosition(X, player, v));

    /* Change the scene, then replace it, all inside one update. */
    check("destroy in update", T->DestroyActor(X, player) && T->CreateActor(X, 1) && T->CreateActor(X, 2));
    check("OpenLevel valid", T->OpenLevel(X, "Second"));
    check("switched level", level_is("Second") && T->FindObject(X, "Other") != KXAPI_INVALID_ID &&
                                T->FindObject(X, "Player") == KXAPI_INVALID_ID && T->FindObject(X, "") == KXAPI_INVALID_ID);
    check("old ids are stale", !T->GetPosition(X, player, v));
    const KXAPI_ObjectId other = T->FindObject(X, "Other");
    check("new level objects", T->GetPosition(X, other, v) && v[0] == 4 && T->DestroyActor(X, other));
}

KXAPI_EXPORT int32_t KXAPI_Initialize(const KXAPI_HostTable* table) {
    T = table;
    X = table->context;
    return table->OpenLevel != NULL;
}

KXAPI_EXPORT void KXAPI_Update(float dt) {
    (void)dt;
    ++frame;
    if (frame == 1) {
        first_frame();
    } else if (frame == 2) {
        /* Back to the start level one frame later; the module keeps running. */
        check("OpenLevel back", T->OpenLevel(X, "Start") && level_is("Start") &&
                                    T->FindObject(X, "Player") != KXAPI_INVALID_ID);
        T->Log(X, failed ? "level cases: failed" : "level cases: passed");
        FILE* done = fopen("module-done", "w"); /* the test waits for this before closing */
        if (done) fclose(done);
    }
}

KXAPI_EXPORT void KXAPI_Shutdown(void) {}
