/*
 * Fixes the binary layout of the function table shared with modules and fills it for the player.
 * The assertions compare the size and every offset with fixed numbers, so a layout change stops
 * the build instead of making a module call the wrong slot. BuildHostTable then stores the
 * context's address and the host functions. A module passes that address back as the first
 * argument of most calls, which is how they reach the scene, camera and window. The networking
 * functions take no context and work on process-wide state.
 */
#include "runtime/host/host_table.h"

#include <cstddef>
#include <cstring>

#include "runtime/host/host_functions.h"
#include "runtime/host/host_network.h"
#include "runtime/host/host_ui.h"
#include "runtime/host/host_video.h"

// The layout modules are compiled against.
static_assert(sizeof(KXAPI_HostTable) == 368);
// These two structs cross the module boundary as well, so their sizes are fixed along with the
// table's.
static_assert(sizeof(KXAPI_VRControllerState) == 52);
static_assert(sizeof(KXAPI_VRHand) == 4);
// Flags and results are passed as bool, so both sides must agree on its size.
static_assert(sizeof(bool) == 1);
// The total size alone would not reveal two swapped slots of equal width, hence one check for each
// member.
static_assert(offsetof(KXAPI_HostTable, version) == 0);
static_assert(offsetof(KXAPI_HostTable, size) == 4);
static_assert(offsetof(KXAPI_HostTable, context) == 8);
// From here the slots are 8 bytes apart, at 16 + 8 * n: Log is slot 0 at 16, FindObject slot 3 at
// 40, and SSend slot 43 at 360, which ends the table at 368.
static_assert(offsetof(KXAPI_HostTable, Log) == 16);
static_assert(offsetof(KXAPI_HostTable, IsKeyDown) == 24);
// Reserved slots hold their place so that the later ones keep their offsets; BuildHostTable leaves
// all three null.
static_assert(offsetof(KXAPI_HostTable, reserved0) == 32);
static_assert(offsetof(KXAPI_HostTable, FindObject) == 40);
static_assert(offsetof(KXAPI_HostTable, GetPosition) == 48);
static_assert(offsetof(KXAPI_HostTable, SetPosition) == 56);
static_assert(offsetof(KXAPI_HostTable, GetRotation) == 64);
static_assert(offsetof(KXAPI_HostTable, SetRotation) == 72);
static_assert(offsetof(KXAPI_HostTable, GetScale) == 80);
static_assert(offsetof(KXAPI_HostTable, SetScale) == 88);
static_assert(offsetof(KXAPI_HostTable, GetCameraState) == 96);
static_assert(offsetof(KXAPI_HostTable, SetCameraState) == 104);
static_assert(offsetof(KXAPI_HostTable, GetMousePos) == 112);
static_assert(offsetof(KXAPI_HostTable, CalcCameraForward) == 120);
static_assert(offsetof(KXAPI_HostTable, SwitchCursor) == 128);
static_assert(offsetof(KXAPI_HostTable, Overlap) == 136);
static_assert(offsetof(KXAPI_HostTable, Fallen) == 144);
static_assert(offsetof(KXAPI_HostTable, AddImpulse) == 152);
static_assert(offsetof(KXAPI_HostTable, GetVelocity) == 160);
static_assert(offsetof(KXAPI_HostTable, Raycast) == 168);
static_assert(offsetof(KXAPI_HostTable, PlayAnimation) == 176);
static_assert(offsetof(KXAPI_HostTable, ConnectServer) == 184);
static_assert(offsetof(KXAPI_HostTable, FindServers) == 192);
static_assert(offsetof(KXAPI_HostTable, SendPack) == 200);
static_assert(offsetof(KXAPI_HostTable, ReceivePack) == 208);
static_assert(offsetof(KXAPI_HostTable, GetLevelName) == 216);
static_assert(offsetof(KXAPI_HostTable, GetActorName) == 224);
static_assert(offsetof(KXAPI_HostTable, GetActorType) == 232);
static_assert(offsetof(KXAPI_HostTable, CreateActor) == 240);
static_assert(offsetof(KXAPI_HostTable, DestroyActor) == 248);
static_assert(offsetof(KXAPI_HostTable, GetVRControllerState) == 256);
static_assert(offsetof(KXAPI_HostTable, BindUIFunction) == 264);
static_assert(offsetof(KXAPI_HostTable, SetMaterial) == 272);
static_assert(offsetof(KXAPI_HostTable, SetName) == 280);
static_assert(offsetof(KXAPI_HostTable, OpenLevel) == 288);
static_assert(offsetof(KXAPI_HostTable, reserved1) == 296);
static_assert(offsetof(KXAPI_HostTable, reserved2) == 304);
static_assert(offsetof(KXAPI_HostTable, PlayVideo) == 312);
static_assert(offsetof(KXAPI_HostTable, SetText) == 320);
static_assert(offsetof(KXAPI_HostTable, SetImage) == 328);
static_assert(offsetof(KXAPI_HostTable, PublishServer) == 336);
static_assert(offsetof(KXAPI_HostTable, PublishRequest) == 344);
static_assert(offsetof(KXAPI_HostTable, Listen) == 352);
static_assert(offsetof(KXAPI_HostTable, SSend) == 360);

namespace KXAPIHost {

// The table is returned by value, but its context is only an address, so ctx must also stay where
// it is in memory.
KXAPI_HostTable BuildHostTable(Context& ctx) {
    KXAPI_HostTable t;
    // Every slot not assigned below stays null, which is how a module can tell that a function is
    // not offered.
    std::memset(&t, 0, sizeof t);
    t.version = KXAPI_VERSION;
    t.size = KXAPI_HOST_TABLE_SIZE;
    t.context = &ctx;

    // The compiler checks each function against its slot's signature. It cannot notice a mix-up
    // between slots of the same signature, such as GetPosition and GetScale.
    t.Log = Log;
    t.IsKeyDown = IsKeyDown;
    t.FindObject = FindObject;
    t.GetPosition = GetPosition;
    t.SetPosition = SetPosition;
    t.GetRotation = GetRotation;
    t.SetRotation = SetRotation;
    t.GetScale = GetScale;
    t.SetScale = SetScale;
    t.GetCameraState = GetCameraState;
    t.SetCameraState = SetCameraState;
    t.GetMousePos = GetMousePos;
    t.CalcCameraForward = CalcCameraForward;
    t.SwitchCursor = SwitchCursor;
    t.GetLevelName = GetLevelName;
    t.GetActorName = GetActorName;
    t.GetActorType = GetActorType;
    t.CreateActor = CreateActor;
    t.DestroyActor = DestroyActor;
    t.SetMaterial = SetMaterial;
    t.SetName = SetName;
    // Decided once, when the table is built: a loader set in the context afterwards does not bring
    // the slot back.
    if (ctx.loader) t.OpenLevel = OpenLevel;
    // The VR slot stays null: the player has no VR source.

    t.Overlap = Overlap;
    t.Fallen = Fallen;
    t.AddImpulse = AddImpulse;
    t.GetVelocity = GetVelocity;
    t.Raycast = Raycast;
    t.PlayAnimation = PlayAnimation;

    // Unlike the groups above, these need nothing from ctx.
    t.ConnectServer = ConnectServer;
    t.FindServers = FindServers;
    t.SendPack = SendPack;
    t.ReceivePack = ReceivePack;
    t.PublishServer = PublishServer;
    t.PublishRequest = PublishRequest;
    t.Listen = Listen;
    t.SSend = SSend;

    t.BindUIFunction = BindUIFunction;
    t.PlayVideo = PlayVideo;
    t.SetText = SetText;
    t.SetImage = SetImage;
    return t;
}

}  // namespace KXAPIHost
