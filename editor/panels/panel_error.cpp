// The Error window over the assistant's place, shown while the assistant server cannot be reached.
#include <imgui.h>

#include <algorithm>

#include "editor/panels/gui.h"
#include "editor/panels/panel_layout.h"

using panel::Label;

void gui::errorWindow() {
    const float w = panel::DisplayWidth(), h = panel::DisplayHeight();
    panel::Place(w - 235, 520, 235, std::max(0.0f, h - 520));
    panel::Begin(89, "Error", kFixedWindowFlags | ImGuiWindowFlags_NoTitleBar);
    ImGui::TextWrapped("%s", Label(90));
    ImGui::BeginDisabled(assistantConnecting());
    if (ImGui::Button(Label(91))) connectAssistant();
    ImGui::EndDisabled();
    ImGui::End();
}
