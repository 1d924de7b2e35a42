/*
 * Holds one state for the whole process and guards its lifetime. The interfaces are stored first,
 * Initialise then starts the fonts and loads the default sheet, and font faces and contexts are
 * accepted only between that and Shutdown. Shutdown takes things down from the contexts to the
 * fonts and leaves both interface pointers set.
 */
#include "ui/core.h"

#include <cstdio>

#include "ui/core_state.h"
#include "ui/default_style.h"

namespace ui {

namespace detail {
State& GetState() {
    static State state;
    return state;
}
}  // namespace detail

using detail::GetState;

void SetRenderInterface(RenderInterface* render) { GetState().render = render; }
void SetSystemInterface(SystemInterface* system) { GetState().system = system; }
RenderInterface* GetRenderInterface() { return GetState().render; }
SystemInterface* GetSystemInterface() { return GetState().system; }
bool IsInitialised() { return GetState().initialised; }

bool Initialise() {
    detail::State& state = GetState();
    if (state.initialised) return true;
    // The render pointer is tested first, so the fonts are not started without one. A failure
    // leaves the flag unset, and a later call tries again.
    if (!state.render || !state.fonts.Initialise()) return false;
    state.html.load_master_stylesheet(kDefaultStyleSheet);
    state.initialised = true;
    return true;
}

void Shutdown() {
    detail::State& state = GetState();
    if (!state.initialised) return;
    // Contexts go first because their documents and draw containers still use the renderer and the
    // font engine.
    state.contexts.clear();
    // The atlas must give back its texture before the font engine shuts down.
    if (state.render) state.fonts.Atlas().Release(*state.render);
    state.fonts.Shutdown();
    state.html = litehtml::context();
    state.initialised = false;
}

bool LoadFontFace(const std::string& path, bool fallbackFace, FontWeight weight, int faceIndex) {
    detail::State& state = GetState();
    return state.initialised && state.fonts.LoadFace(path, fallbackFace, weight, faceIndex);
}

Context* CreateContext(const std::string& name, Vector2i dimensions) {
    detail::State& state = GetState();
    if (!state.initialised || name.empty() || GetContext(name) || dimensions.x < 1 || dimensions.y < 1)
        return nullptr;
    state.contexts.push_back(std::unique_ptr<Context>(new Context(name, dimensions)));
    return state.contexts.back().get();
}

Context* GetContext(const std::string& name) {
    for (auto& context : GetState().contexts)
        if (context->GetName() == name) return context.get();
    return nullptr;
}

void SystemInterface::LogMessage(LogType type, const std::string& message) {
    const char* prefix = type == LogType::Error ? "[UI] error: " : type == LogType::Warning ? "[UI] warning: " : "[UI] ";
    std::fprintf(stderr, "%s%s\n", prefix, message.c_str());
}

void Log(LogType type, const std::string& message) {
    if (SystemInterface* system = GetState().system) {
        system->LogMessage(type, message);
        return;
    }
    // Without a system interface, a temporary base object writes the message to stderr.
    SystemInterface().LogMessage(type, message);
}

}  // namespace ui
