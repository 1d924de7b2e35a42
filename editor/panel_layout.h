// Helpers shared by the editor windows: labels of the active language and fixed placement.
#pragma once

#include <imgui.h>

#include "editor/languages.h"

namespace panel {

// Label index of the active language.
inline const char* Label(size_t index) { return l.active[index].c_str(); }

// The next window's top-left corner and size, set anew every frame.
inline void Place(float x, float y, float width, float height) {
    ImGui::SetNextWindowPos(ImVec2(x, y), ImGuiCond_Always, ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImVec2(width, height), ImGuiCond_Always);
}

inline float DisplayWidth() { return ImGui::GetIO().DisplaySize.x; }
inline float DisplayHeight() { return ImGui::GetIO().DisplaySize.y; }

// A window titled with a label under an identifier that stays the same in every language.
inline bool Begin(size_t label, const char* id, int flags) {
    char title[256];
    snprintf(title, sizeof title, "%s###%s", Label(label), id);
    return ImGui::Begin(title, nullptr, flags);
}

}  // namespace panel
