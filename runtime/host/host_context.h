// The player's state behind the context pointer of the module host table.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/scene/scene.h"
#include "runtime/camera.h"
#include "runtime/host/scene_index.h"
#include "runtime/host/ui_bindings.h"

struct GLFWwindow;
class saveLoad;
namespace AudioSounds {
struct Engine;
struct RuntimeSounds;
}  // namespace AudioSounds
struct KXAPI_VRControllerState;
namespace ui {
class Document;
}  // namespace ui

namespace KXAPIHost {

struct VideoPlayback;

// Pointers into main's objects and the shared globals; the record owns none of them.
struct Context {
    saveLoad* loader = nullptr;
    GLFWwindow* window = nullptr;
    std::string* projectDirectory = nullptr;
    std::string* levelName = nullptr;
    std::vector<shapeProp>* scene = nullptr;
    std::vector<shapeProp>* templates = nullptr;
    CameraState* camera = nullptr;
    std::string* currentLevelName = nullptr;
    std::vector<materialProp>* materials = nullptr;
    std::string* moduleFile = nullptr;
    int32_t* shadowMapSize = nullptr;
    std::vector<int32_t>* objectCounters = nullptr;
    std::string* documentPath = nullptr;
    std::string* fontPath = nullptr;
    std::vector<std::string>* sounds = nullptr;
    AudioSounds::Engine* audioEngine = nullptr;
    AudioSounds::RuntimeSounds* loadedSounds = nullptr;
    int32_t* selection = nullptr;
    bool* unsavedChanges = nullptr;
    bool cursorLocked = false;
    KXAPI_VRControllerState* vrStates = nullptr;  // never set: the player has no VR source
    bool vrActive = false;
    // The level's user-interface document (owned by the document layer) and the click
    // bindings made on it, in the order they were made.
    ui::Document* document = nullptr;
    std::vector<UIBinding> uiBindings;
    // Videos started by the module, playing or ended, until shutdown.
    std::vector<std::shared_ptr<VideoPlayback>> videos;

    // Host-side lookup cache of the scene; the object functions keep it current.
    SceneIndex index;
};

// The context behind a module's context pointer (null stays null).
inline Context* Ctx(void* ctx) { return static_cast<Context*>(ctx); }

// Three finite floats, as every vector argument of the host must be.
inline bool Finite3(const float* v) { return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]); }

// A context on main's scene, materials and sounds, the window, the camera `c` and the
// windowState globals. The audio and user-interface fields are filled by their owners.
Context PlayerContext(GLFWwindow* window, std::vector<shapeProp>& scene, std::vector<materialProp>& materials,
                      std::vector<std::string>& sounds);

// Frame-loop side of SwitchCursor: while the window has focus, the cursor is hidden and
// captured when the module locked it, else normal.
void ApplyCursorMode(const Context& ctx);
// Shutdown: the cursor back to normal.
void ReleaseCursor(const Context& ctx);

}  // namespace KXAPIHost
