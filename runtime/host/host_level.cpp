// Host functions on the level and logging.
#include <cstdio>
#include <string>

#include "core/files/saveLoad.h"
#include "core/scene/template_shapes.h"
#include "runtime/host/host_context.h"
#include "runtime/host/host_functions.h"
#include "runtime/host/host_text.h"

namespace KXAPIHost {

// Whole messages of any length, as one line.
void Log(void*, const char* message) {
    if (!message) return;
    // The line is assembled first and written with one call, so prefix, text and line break stay
    // together. The message is not a format string, and a percent sign prints as it is.
    std::string line = "[KXAPI] ";
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

bool GetLevelName(void* ctx, char* out) {
    const Context* c = static_cast<Context*>(ctx);
    // An empty name means that no level is open and counts as failure.
    if (!c || !c->currentLevelName || c->currentLevelName->empty() || !out) return false;
    CopyToBuffer(*c->currentLevelName, out);
    return true;
}

Context PlayerContext(GLFWwindow* window, std::vector<shapeProp>& scene, std::vector<materialProp>& materials,
                      std::vector<std::string>& sounds) {
    // The record keeps addresses, so scene, materials and sounds must outlive it.
    Context ctx;
    ctx.loader = &sl;
    ctx.window = window;
    ctx.projectDirectory = &windowState::PName;
    ctx.levelName = &windowState::LName;
    ctx.scene = &scene;
    ctx.templates = &Shapes::VShapes;
    ctx.camera = &c;
    // The same string as levelName: what OpenLevel stores there is what GetLevelName reads.
    ctx.currentLevelName = &windowState::LName;
    ctx.materials = &materials;
    ctx.moduleFile = &windowState::ABI;
    ctx.shadowMapSize = &windowState::shadowMap;
    ctx.objectCounters = &windowState::Objects;
    ctx.documentPath = &windowState::UIPath;
    ctx.fontPath = &windowState::fontPath;
    ctx.sounds = &sounds;
    ctx.selection = &windowState::currentShape;
    ctx.unsavedChanges = &windowState::changes;
    // The audio pointers are still null here, and OpenLevel cannot succeed until both are filled.
    return ctx;
}

}  // namespace KXAPIHost
