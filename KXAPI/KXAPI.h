/* Kelvara Engine user-module interface.
 *
 * A user module is a shared object that exports the four entry points below with C linkage.
 * The player opens it, checks KXAPI_GetVersion() == KXAPI_VERSION, hands KXAPI_Initialize the
 * host table, calls KXAPI_Update once per frame and KXAPI_Shutdown before closing it. The table
 * and its context stay valid from the initialise call until the shutdown call returns. Every
 * entry and host call runs on the player's main thread.
 *
 * Host functions that fail return false (FindObject: KXAPI_INVALID_ID) and change nothing.
 * Texts the host writes go into 256-byte buffers that it always terminates. Texts a module
 * passes (names, level names, log messages) are zero-terminated and may have any length.
 */
#ifndef KXAPI_H
#define KXAPI_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define KXAPI_VERSION 3u
#define KXAPI_HOST_TABLE_SIZE 368u
#define KXAPI_TEXT_SIZE 256u
#define KXAPI_INVALID_ID UINT64_MAX

#if defined(_WIN32)
#define KXAPI_EXPORT __declspec(dllexport)
#else
#define KXAPI_EXPORT __attribute__((visibility("default")))
#endif

/* A scene object id (the object's mesh id). Several objects may share one; calls act on the first. */
typedef uint64_t KXAPI_ObjectId;

typedef enum KXAPI_VRHand { KXAPI_VRHand_Left = 0, KXAPI_VRHand_Right = 1 } KXAPI_VRHand;

typedef struct KXAPI_VRControllerState {
    float values[13];
} KXAPI_VRControllerState;

typedef void (*KXAPI_UICallback)(void);

typedef struct KXAPI_HostTable {
    uint32_t version; /* KXAPI_VERSION */
    uint32_t size;    /* KXAPI_HOST_TABLE_SIZE */
    void* context;    /* opaque; the first argument of most calls */

    /* Logging and input. */
    void (*Log)(void* ctx, const char* message);
    bool (*IsKeyDown)(void* ctx, int key); /* GLFW key codes */
    void* reserved0;                       /* always null */

    /* Objects; float3 arguments point to three floats, rotations are Euler degrees. */
    KXAPI_ObjectId (*FindObject)(void* ctx, const char* name);
    bool (*GetPosition)(void* ctx, KXAPI_ObjectId id, float* out);
    bool (*SetPosition)(void* ctx, KXAPI_ObjectId id, const float* in);
    bool (*GetRotation)(void* ctx, KXAPI_ObjectId id, float* out);
    bool (*SetRotation)(void* ctx, KXAPI_ObjectId id, const float* in);
    bool (*GetScale)(void* ctx, KXAPI_ObjectId id, float* out);
    bool (*SetScale)(void* ctx, KXAPI_ObjectId id, const float* in);

    /* Camera and cursor. */
    bool (*GetCameraState)(void* ctx, float* position, float* forward);
    bool (*SetCameraState)(void* ctx, const float* position, const float* forward);
    bool (*GetMousePos)(void* ctx, double* out); /* two doubles */
    bool (*CalcCameraForward)(void* ctx, const float* angles, float* out);
    bool (*SwitchCursor)(void* ctx, bool locked);

    /* Physics and animation. */
    bool (*Overlap)(void* ctx, KXAPI_ObjectId a, KXAPI_ObjectId b);
    bool (*Fallen)(void* ctx, KXAPI_ObjectId id);
    bool (*AddImpulse)(void* ctx, KXAPI_ObjectId id, const float* impulse);
    bool (*GetVelocity)(void* ctx, KXAPI_ObjectId id, float* out);
    bool (*Raycast)(void* ctx, const float* origin, const float* direction, float maxDistance,
                    KXAPI_ObjectId* hitId, float* hitDistance);
    bool (*PlayAnimation)(void* ctx, KXAPI_ObjectId id, uint8_t clip);

    /* Client networking (no context); 0 is success. */
    int (*ConnectServer)(const char* host, const char* port, const char* caFile);
    bool (*FindServers)(const char* caFile, const char* reserved, char* out /* 256 bytes */);
    int (*SendPack)(const char* text);
    int (*ReceivePack)(char* buffer, uint64_t size);

    /* Level and object queries. */
    bool (*GetLevelName)(void* ctx, char* out /* 256 bytes */);
    bool (*GetActorName)(void* ctx, KXAPI_ObjectId id, char* out /* 256 bytes */);
    bool (*GetActorType)(void* ctx, KXAPI_ObjectId id, int* out);
    bool (*CreateActor)(void* ctx, int shapeType);
    bool (*DestroyActor)(void* ctx, KXAPI_ObjectId id);
    bool (*GetVRControllerState)(void* ctx, KXAPI_VRHand hand, KXAPI_VRControllerState* out); /* null */
    bool (*BindUIFunction)(void* ctx, KXAPI_UICallback function, const char* elementId);
    bool (*SetMaterial)(void* ctx, const uint64_t* material, const uint64_t* zone, const KXAPI_ObjectId* id);
    bool (*SetName)(void* ctx, const char* name, const KXAPI_ObjectId* id);
    bool (*OpenLevel)(void* ctx, const char* levelName);
    void* reserved1; /* always null */
    void* reserved2; /* always null */

    /* User interface and video. */
    bool (*PlayVideo)(void* ctx, const char* videoPath, const char* elementId);
    bool (*SetText)(void* ctx, const char* text, const char* elementId);
    bool (*SetImage)(void* ctx, const char* imagePath, const char* elementId);

    /* Server networking (no context). */
    int (*PublishServer)(const char* acceptAddress, const char* certificateChainFile, const char* privateKeyFile);
    bool (*PublishRequest)(const char* host, const char* port, const char* caFile, const char* expectedText);
    void* (*Listen)(int* status);
    int (*SSend)(void* peer, const char* text);
} KXAPI_HostTable;

/* Entry points of a module. KXAPI_GetVersion is added by the module build. */
KXAPI_EXPORT int32_t KXAPI_GetVersion(void);
KXAPI_EXPORT int32_t KXAPI_Initialize(const KXAPI_HostTable* table);
KXAPI_EXPORT void KXAPI_Update(float dt);
KXAPI_EXPORT void KXAPI_Shutdown(void);

#ifdef __cplusplus
}
#endif

#endif /* KXAPI_H */
