/*
 * Connects a module to the level's user-interface document: click callbacks, texts and images.
 * BindUIFunction, SetText and SetImage find their element through FindElement and fail if it is
 * not valid. Click listeners are owned by the context's uiBindings, and ClearUIBindings detaches
 * them again.
 */
#include "runtime/host/host_ui.h"

#include <filesystem>

#include "runtime/host/host_context.h"
#include "ui/document.h"

namespace KXAPIHost {

namespace {

constexpr const char* kClick = "click";

// The element of a live context's document with that id; invalid otherwise.
ui::Element FindElement(void* ctx, const char* elementId) {
    auto* context = static_cast<Context*>(ctx);
    if (!context || !context->document || !elementId || !*elementId) return ui::Element();
    return context->document->GetElementById(elementId);
}

}  // namespace

// Works in one pass, so the ampersand of an inserted entity is not escaped again: "a<b" becomes
// "a&lt;b".
std::string EscapeUIText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            default: out += c;
        }
    }
    return out;
}

bool BindUIFunction(void* ctx, KXAPI_UICallback function, const char* elementId) {
    if (!function) return false;
    ui::Element element = FindElement(ctx, elementId);
    if (!element.IsValid()) return false;
    auto listener = std::make_unique<UIFunctionListener>(function);
    // The element gets a raw pointer; the binding stored next keeps the listener alive.
    element.AddEventListener(kClick, listener.get(), false);
    static_cast<Context*>(ctx)->uiBindings.push_back(UIBinding{element, std::move(listener)});
    return true;
}

void ClearUIBindings(Context* ctx) {
    if (!ctx) return;
    for (UIBinding& binding : ctx->uiBindings)
        if (binding.listener) binding.element.RemoveEventListener(kClick, binding.listener.get(), false);
    // Comes after the loop because it destroys the listeners, and the elements must no longer
    // point at them by then.
    ctx->uiBindings.clear();
}

bool SetText(void* ctx, const char* text, const char* elementId) {
    if (!text) return false;
    ui::Element element = FindElement(ctx, elementId);
    if (!element.IsValid()) return false;
    // The element parses its content as markup, so unescaped text could add tags.
    element.SetInnerRML(EscapeUIText(text));
    return true;
}

bool SetImage(void* ctx, const char* imagePath, const char* elementId) {
    if (!imagePath) return false;
    ui::Element element = FindElement(ctx, elementId);
    if (!element.IsValid()) return false;
    // A relative path is taken from the project directory; the path is only ever a file name.
    std::filesystem::path path(imagePath);
    const std::string* project = static_cast<Context*>(ctx)->projectDirectory;
    // With the project "/games/demo", "img/a.png" becomes "/games/demo/img/a.png", while
    // "/img/a.png" is kept as given.
    if (!path.has_root_directory() && project && !project->empty()) path = std::filesystem::path(*project) / path;
    element.SetAttribute("src", path.string());
    return true;
}

}  // namespace KXAPIHost
