// Helpers shared by the editor windows: labels of the active language and fixed placement.
#pragma once

#include <imgui.h>

#include <string>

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

// "<label>###<id>": a title in the active language under an identifier that never changes.
inline std::string Titled(size_t label, const char* id) { return std::string(Label(label)) + "###" + id; }

// A window titled with a label under an identifier that stays the same in every language.
inline bool Begin(size_t label, const char* id, int flags, bool* open = nullptr) {
    return ImGui::Begin(Titled(label, id).c_str(), open, flags);
}

}  // namespace panel
