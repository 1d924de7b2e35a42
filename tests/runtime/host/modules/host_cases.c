/* Drives every object, camera, input and level slot through the host table from a module:
 * valid calls, null context, unknown and destroyed ids, null pointers and long names.
 * Expects the scene of the host-cases fixture; failed cases are logged and kept for the host. */
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "KXAPI.h"

/* Loading the module runs the whole test: KXAPI_Initialize stores the table and its context, then
   calls the five case groups one after another. Each group passes a condition to check, which logs
   a failed case and appends its name to one shared buffer that kxtest_failures exposes. The groups
   work on the live scene and camera, so later cases build on what earlier ones left behind, and
   their order matters. */
static const KXAPI_HostTable* T;
static void* X;
static char failures[4096];

/* Records a case that did not hold and lets the run go on. The + 2 leaves room for the semicolon
   and the terminator: with 4000 bytes used, a name of 93 still fits (4095 < 4096) while one of 94
   is left out of the buffer, though it has been logged by then. */
static void check(const char* name, bool ok) {
    if (ok) return;
    char line[300];
    snprintf(line, sizeof line, "host case failed: %s", name);
    T->Log(X, line);
    if (strlen(failures) + strlen(name) + 2 < sizeof failures) {
        strcat(failures, name);
        strcat(failures, ";");
    }
}

/* Compares with an absolute tolerance of 1e-5, enough for rounding in normalised or trigonometric
   results. A NaN component makes its comparison false, so it counts as a mismatch. */
static bool eq3(const float* v, float a, float b, float c) {
    return fabsf(v[0] - a) < 1e-5f && fabsf(v[1] - b) < 1e-5f && fabsf(v[2] - c) < 1e-5f;
}

/* Player is only read, and its expected values come from the fixture; Twin takes the transform
   writes, Doomed the destruction and Mat the material changes. Keep new writes off Player, because
   later cases still read it. */
static void object_cases(void) {
    const KXAPI_ObjectId none = KXAPI_INVALID_ID;
    const KXAPI_ObjectId player = T->FindObject(X, "Player");
    const KXAPI_ObjectId twin = T->FindObject(X, "Twin");
    const KXAPI_ObjectId doomed = T->FindObject(X, "Doomed");
    float v[3] = {7, 7, 7};
    const float in[3] = {4, 5, 6};
    const float nan3[3] = {0, NAN, 0};
    const float inf3[3] = {INFINITY, 0, 0};
    char longName[301];  /* longer than any buffer the host writes */
    memset(longName, 'P', 300);
    longName[300] = 0;

    check("FindObject valid", player != none && twin != none && doomed != none);
    check("FindObject missing name", T->FindObject(X, "Nobody") == none);
    check("FindObject null ctx", T->FindObject(NULL, "Player") == none);
    check("FindObject null name", T->FindObject(X, NULL) == none);
    check("FindObject long missing name", T->FindObject(X, longName) == none);

    check("GetPosition valid", T->GetPosition(X, player, v) && eq3(v, 1, 2, 3));
    check("GetRotation valid", T->GetRotation(X, player, v) && eq3(v, 90, 0, 0));
    check("GetScale valid", T->GetScale(X, player, v) && eq3(v, 1, 1, 1));
    /* Zero and negative scales must be accepted and read back unchanged; the setters refuse
       non-finite numbers, not degenerate sizes. */
    check("SetScale zero", T->SetScale(X, twin, (const float[3]){0, -1, 0}) && T->GetScale(X, twin, v) &&
                               eq3(v, 0, -1, 0));
    check("SetPosition valid", T->SetPosition(X, twin, in) && T->GetPosition(X, twin, v) && eq3(v, 4, 5, 6));
    check("SetRotation valid", T->SetRotation(X, twin, in) && T->GetRotation(X, twin, v) && eq3(v, 4, 5, 6));
    /* One bad component must reject the whole vector: the 0 values around the NaN may not be
       stored, so Twin still reads 4, 5, 6 from the case before. */
    check("SetPosition NaN", !T->SetPosition(X, twin, nan3) && T->GetPosition(X, twin, v) && eq3(v, 4, 5, 6));
    check("SetRotation infinite", !T->SetRotation(X, twin, inf3));
    check("SetScale NaN", !T->SetScale(X, twin, nan3));

    typedef bool (*Get3)(void*, KXAPI_ObjectId, float*);
    typedef bool (*Set3)(void*, KXAPI_ObjectId, const float*);
    const Get3 gets[3] = {T->GetPosition, T->GetRotation, T->GetScale};
    const Set3 sets[3] = {T->SetPosition, T->SetRotation, T->SetScale};
    /* Position, rotation and scale share their signatures, so one loop puts all three pairs
       through the same refusals. The check names carry no index, so a name can appear up to three
       times in the failure list. */
    for (int i = 0; i < 3; ++i) {
        check("Get3 null ctx", !gets[i](NULL, player, v));
        check("Get3 unknown id", !gets[i](X, none, v));
        check("Get3 null out", !gets[i](X, player, NULL));
        check("Set3 null ctx", !sets[i](NULL, player, in));
        check("Set3 unknown id", !sets[i](X, none, in));
        check("Set3 null in", !sets[i](X, player, NULL));
    }

    char name[KXAPI_TEXT_SIZE];
    /* Filling the buffer with 'x' first shows that the host clears the rest of it: a call writing
       just "Player" and its terminator would touch bytes 0 to 6 and leave 'x' at 200. */
    memset(name, 'x', sizeof name);
    int type = -5;
    check("GetActorName valid", T->GetActorName(X, player, name) && strcmp(name, "Player") == 0 &&
                                    name[KXAPI_TEXT_SIZE - 1] == 0 && name[200] == 0);
    check("GetActorName null ctx", !T->GetActorName(NULL, player, name));
    check("GetActorName unknown id", !T->GetActorName(X, none, name));
    check("GetActorName null out", !T->GetActorName(X, player, NULL));
    check("GetActorType valid", T->GetActorType(X, player, &type) && type == 3);
    check("GetActorType null ctx", !T->GetActorType(NULL, player, &type));
    check("GetActorType unknown id", !T->GetActorType(X, none, &type));
    check("GetActorType null out", !T->GetActorType(X, player, NULL));

    /* The fixture must hold exactly one object with an empty name. Once it is renamed, the lookup
       of "" has to find nothing, and the CreateActor case below relies on that to recognise its
       new object. */
    const KXAPI_ObjectId unnamed = T->FindObject(X, "");
    check("FindObject empty name", unnamed != none && T->GetActorName(X, unnamed, name) && name[0] == 0);
    check("SetName valid", T->SetName(X, "Renamed", &unnamed) && T->FindObject(X, "Renamed") == unnamed &&
                               T->FindObject(X, "") == none);
    check("SetName null ctx", !T->SetName(NULL, "A", &unnamed));
    check("SetName null name", !T->SetName(X, NULL, &unnamed));
    check("SetName null id", !T->SetName(X, "A", NULL));
    check("SetName unknown id", !T->SetName(X, "A", &none));
    /* The 300-byte name has to be stored and found again; the short name is then restored. */
    check("SetName long", T->SetName(X, longName, &unnamed) && T->FindObject(X, longName) == unnamed &&
                              T->SetName(X, "Renamed", &unnamed) && T->FindObject(X, "Renamed") == unnamed);

    check("CreateActor valid", T->CreateActor(X, 42));
    /* A new actor starts with an empty name, and no other object has one at this point, so this
       lookup can only return the actor just created. */
    const KXAPI_ObjectId created = T->FindObject(X, "");
    check("CreateActor appends type 42", created != none && T->GetActorType(X, created, &type) && type == 42 &&
                                              T->GetPosition(X, created, v) && eq3(v, 0, 0, 0));
    check("CreateActor null ctx", !T->CreateActor(NULL, 0));

    check("DestroyActor valid", T->DestroyActor(X, doomed));
    check("DestroyActor destroyed id", !T->DestroyActor(X, doomed));
    check("DestroyActor null ctx", !T->DestroyActor(NULL, player));
    check("DestroyActor unknown id", !T->DestroyActor(X, none));
    /* The id of a destroyed object must stay dead for reads, writes and renames, and must not
       resolve to another object. */
    check("destroyed id reads nothing", !T->GetPosition(X, doomed, v) && !T->SetPosition(X, doomed, in) &&
                                            !T->GetActorName(X, doomed, name) && !T->SetName(X, "D", &doomed) &&
                                            T->FindObject(X, "Doomed") == none);
    check("later objects survive the erase", T->FindObject(X, "Mat") != none && T->GetPosition(X, player, v));

    const KXAPI_ObjectId mat = T->FindObject(X, "Mat");
    /* Material 1 and zone 0 are the accepted pair. The value of big is one above the largest
       32-bit int, so a host that narrowed it before its range check could see a negative index;
       zoneAll would likewise narrow to -1. */
    const uint64_t m1 = 1, m2 = 2, big = 2147483648u, zone0 = 0, zone5 = 5, zoneAll = UINT64_MAX;
    check("SetMaterial valid", T->SetMaterial(X, &m1, &zone0, &mat));
    check("SetMaterial whole-shape zone", !T->SetMaterial(X, &m1, &zoneAll, &mat));
    check("SetMaterial unassigned zone", !T->SetMaterial(X, &m1, &zone5, &mat));
    check("SetMaterial index past the list", !T->SetMaterial(X, &m2, &zone0, &mat));
    check("SetMaterial index above int range", !T->SetMaterial(X, &big, &zone0, &mat));
    check("SetMaterial null ctx", !T->SetMaterial(NULL, &m1, &zone0, &mat));
    check("SetMaterial null pointers", !T->SetMaterial(X, NULL, &zone0, &mat) &&
                                           !T->SetMaterial(X, &m1, NULL, &mat) && !T->SetMaterial(X, &m1, &zone0, NULL));
    check("SetMaterial unknown id", !T->SetMaterial(X, &m1, &zone0, &none));
    check("SetMaterial destroyed id", !T->SetMaterial(X, &m1, &zone0, &doomed));
}

static void camera_cases(void) {
    float p[3], f[3];
    const float origin[3] = {1, 2, 3};
    check("SetCameraState normalises", T->SetCameraState(X, origin, (const float[3]){0, 0, 5}) &&
                                           T->GetCameraState(X, p, f) && eq3(p, 1, 2, 3) && eq3(f, 0, 0, 1));
    /* The refused calls pass 9, 9, 9 or NaN as position, so a host that stored the position before
       checking the forward vector would be caught by the "failed sets keep the camera" case. */
    check("SetCameraState zero forward", !T->SetCameraState(X, (const float[3]){9, 9, 9}, (const float[3]){0, 0, 0}));
    check("SetCameraState tiny forward", !T->SetCameraState(X, (const float[3]){9, 9, 9}, (const float[3]){0, 0, 1e-5f}));
    check("SetCameraState NaN", !T->SetCameraState(X, (const float[3]){NAN, 0, 0}, (const float[3]){1, 0, 0}));
    check("failed sets keep the camera", T->GetCameraState(X, p, f) && eq3(p, 1, 2, 3) && eq3(f, 0, 0, 1));
    /* 3e19 is finite, but its square, 9e38, exceeds the float maximum of about 3.4e38. The call
       must still succeed, move the camera to 4, 4, 4 and keep the old forward 0, 0, 1; the
       CalcCameraForward cases below expect that state. */
    check("SetCameraState huge forward sets the position only",
          T->SetCameraState(X, (const float[3]){4, 4, 4}, (const float[3]){3e19f, 0, 0}) &&
              T->GetCameraState(X, p, f) && eq3(p, 4, 4, 4) && eq3(f, 0, 0, 1));
    check("SetCameraState null ctx", !T->SetCameraState(NULL, origin, origin));
    check("SetCameraState null pointers", !T->SetCameraState(X, NULL, origin) && !T->SetCameraState(X, origin, NULL));
    check("GetCameraState null ctx", !T->GetCameraState(NULL, p, f));
    check("GetCameraState null outs", !T->GetCameraState(X, NULL, f) && !T->GetCameraState(X, p, NULL));

    /* Angles are in degrees, yaw first and pitch second: pitch 90 looks along +y, yaw 90 along +z. */
    check("CalcCameraForward pitch 90", T->CalcCameraForward(X, (const float[3]){0, 90, 0}, f) && eq3(f, 0, 1, 0));
    check("CalcCameraForward yaw 90", T->CalcCameraForward(X, (const float[3]){90, 0, 0}, f) && eq3(f, 0, 0, 1));
    check("CalcCameraForward leaves the camera", T->GetCameraState(X, p, f) && eq3(p, 4, 4, 4) && eq3(f, 0, 0, 1));
    check("CalcCameraForward NaN", !T->CalcCameraForward(X, (const float[3]){0, NAN, 0}, f));
    check("CalcCameraForward null ctx", !T->CalcCameraForward(NULL, origin, f));
    check("CalcCameraForward null pointers", !T->CalcCameraForward(X, NULL, f) && !T->CalcCameraForward(X, origin, NULL));
}

static void input_and_level_cases(void) {
    double mouse[2];
    char name[KXAPI_TEXT_SIZE];
    check("IsKeyDown unpressed", !T->IsKeyDown(X, 65));
    check("IsKeyDown unknown codes", !T->IsKeyDown(X, -1) && !T->IsKeyDown(X, 100000));
    check("IsKeyDown null ctx", !T->IsKeyDown(NULL, 65));
    check("GetMousePos null ctx", !T->GetMousePos(NULL, mouse));
    check("GetMousePos null out", !T->GetMousePos(X, NULL));
    check("SwitchCursor valid", T->SwitchCursor(X, true));
    check("SwitchCursor null ctx", !T->SwitchCursor(NULL, false));
    check("GetLevelName valid", T->GetLevelName(X, name) && strcmp(name, "Start") == 0);
    check("GetLevelName null ctx", !T->GetLevelName(NULL, name));
    check("GetLevelName null out", !T->GetLevelName(X, NULL));
    /* Nothing is compared here: these two calls pass by returning. */
    T->Log(X, NULL);
    T->Log(NULL, "log without context");
}

/* Only refusals are covered, so the output variables stay uninitialised and are never read. In
   each chain the first call that is wrongly accepted ends the evaluation, and the whole group
   fails under one name. */
static void physics_cases(void) {
    float v[3];
    float distance;
    KXAPI_ObjectId hit;
    const float origin[3] = {0, 0, 0}, down[3] = {0, -1, 0};
    check("physics null ctx", !T->Overlap(NULL, 1, 2) && !T->Fallen(NULL, 1) && !T->AddImpulse(NULL, 1, origin) &&
                                  !T->GetVelocity(NULL, 1, v) && !T->Raycast(NULL, origin, down, 10, &hit, &distance) &&
                                  !T->PlayAnimation(NULL, 1, 0));
    check("physics unknown id", !T->Fallen(X, KXAPI_INVALID_ID) && !T->GetVelocity(X, KXAPI_INVALID_ID, v) &&
                                    !T->PlayAnimation(X, KXAPI_INVALID_ID, 0));
}

/* Pins the table layout this module is written against; a new version, size or filled slot has to
   be matched here. */
static void table_cases(void) {
    check("table version and size", T->version == 3 && T->size == 368);
    check("empty slots are null", T->reserved0 == NULL && T->GetVRControllerState == NULL && T->reserved1 == NULL &&
                                      T->reserved2 == NULL);
}

/* Hands out the static buffer itself, not a copy: failed names, each followed by a semicolon, or
   an empty string when every case held. */
KXAPI_EXPORT const char* kxtest_failures(void) { return failures; }

/* T and X must be set before the first case, since check logs through them. The return value is 1
   even when cases failed, so the outcome has to be taken from the log or kxtest_failures. A second
   run needs a freshly loaded scene, as Doomed is gone after the first. */
KXAPI_EXPORT int32_t KXAPI_Initialize(const KXAPI_HostTable* table) {
    T = table;
    X = table->context;
    failures[0] = 0;
    table_cases();
    object_cases();
    camera_cases();
    input_and_level_cases();
    physics_cases();
    T->Log(X, failures[0] ? "host cases: failed" : "host cases: passed");
    return 1;
}

KXAPI_EXPORT void KXAPI_Update(float dt) { (void)dt; }
KXAPI_EXPORT void KXAPI_Shutdown(void) {}
