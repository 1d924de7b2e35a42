// The Gizmo, Light Settings and Physics Settings windows.
#include <imgui.h>

#include <string>

#include "core/render/pipeline.h"
#include "editor/controls.h"
#include "editor/gizmo.h"
#include "editor/panels/finite_inputs.h"
#include "editor/panels/gui.h"
#include "editor/panels/panel_layout.h"

using panel::Label;

// Shows the controls that suit the current operation: local or world mode is offered only outside
// scaling, and just one kind of snap step is shown at a time. The window spans x 150 to 410, where
// Code Select begins.
void gui::gizmoWindow(Gizmo& gizmo) {
    panel::Place(150, 0, 260, 150);
    panel::Begin(118, "Gizmo", kFixedWindowFlags);
    const std::pair<size_t, int> operations[] = {{71, Gizmo::kTranslate}, {72, Gizmo::kRotate}, {73, Gizmo::kScale}};
    for (int i = 0; i < 3; ++i) {
        if (i > 0) ImGui::SameLine();
        const auto [label, operation] = operations[i];
        if (ImGui::RadioButton(Label(label), gizmo.operation == operation)) {
            gizmo.operation = operation;
            // The row number 0, 1 or 2 goes to the controls, while the gizmo gets the constant
            // from the table.
            c.gizmoMode = i;
        }
    }
    if (gizmo.operation != Gizmo::kScale) {
        if (ImGui::RadioButton(Label(74), gizmo.mode == Gizmo::kLocal)) gizmo.mode = Gizmo::kLocal;
        ImGui::SameLine();
        if (ImGui::RadioButton(Label(75), gizmo.mode == Gizmo::kWorld)) gizmo.mode = Gizmo::kWorld;
    }
    ImGui::Checkbox(Label(76), &gizmo.snap);
    if (gizmo.operation == Gizmo::kTranslate)
        finiteInput::InputFloat3(Label(77), gizmo.moveSnap, "%.3f");
    else if (gizmo.operation == Gizmo::kRotate)
        finiteInput::InputFloat(Label(78), gizmo.angleSnap[0], 0, 0, "%.3f");
    else if (gizmo.operation == Gizmo::kScale)
        finiteInput::InputFloat(Label(79), gizmo.scaleSnap[0], 0, 0, "%.3f");
    ImGui::End();
}

void gui::lightSettingsWindow() {
    panel::Place(0, 520, 150, panel::DisplayHeight() - 520);
    panel::Begin(80, "Light Settings", kFixedWindowFlags);
    ImGui::TextUnformatted(Label(81));
    // ImGui hides text after ## and uses it for the identifier; the visible caption is the text
    // drawn above.
    finiteInput::InputFloat("##Ambient", windowState::ambientIntensity, 0, 0, "%.3f");
    ImGui::TextUnformatted(Label(82));
    ImGui::Checkbox("##shadow", &pipeline::DirectionalShadowsEnabled);
    ImGui::TextUnformatted(Label(83));
    const std::string preview = std::to_string(windowState::shadowMap);
    if (ImGui::BeginCombo("##ShadowMS", preview.c_str())) {
        for (int size : {512, 1024, 2048, 4096, 16384}) {
            // Selectable also returns true for a click on the current size, so the second test
            // keeps that click from marking the level changed.
            if (ImGui::Selectable(std::to_string(size).c_str(), windowState::shadowMap == size) &&
                windowState::shadowMap != size) {
                windowState::shadowMap = size;  // saved with the level
                windowState::changes = true;
            }
        }
        ImGui::EndCombo();
    }
    ImGui::End();
}

void gui::physicsSettingsWindow() {
    // 595 is this window's width of 360 plus the 235 of Properties: on a display 1600 wide it runs
    // from 1005 to 1365, where Properties starts.
    panel::Place(panel::DisplayWidth() - 595, 0, 360, 150);
    panel::Begin(84, "Physics Settings", 0);
    ImGui::End();
}
