// The Properties window: name, light settings, materials, transforms, physics, outline, delete and reset.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/panels/finite_inputs.h"
#include "editor/panels/gui.h"
#include "editor/panels/panel_layout.h"
#include "editor/widgets/direction_widget.h"

using panel::Label;

namespace {

// A material's name, else its texture's file name, else "Material" and its number.
std::string DisplayName(const std::vector<materialProp>& materials, size_t index) {
    const materialProp& m = materials[index];
    if (!m.name.empty()) return m.name;
    const std::string file = std::filesystem::path(m.TexPath).filename().string();
    if (!file.empty()) return file;
    return std::string(Label(102)) + " " + std::to_string(index + 1);
}

// The caller passes only lights. A point light gets color, intensity and range and returns there,
// so the direction controls belong to the other kind. The |= always evaluates its right side, so
// each input is still drawn when changes is already true.
void LightWidgets(shapeProp& s) {
    windowState::changes |= finiteInput::ColorEdit3(Label(39), s.color);
    windowState::changes |= finiteInput::InputFloat(Label(40), s.lightIntensity, 0, 10, "%.3f");
    if (s.type == kPLight) {
        windowState::changes |= finiteInput::InputFloat(Label(41), s.lightRange, 0.1f, 50, "%.3f");
        return;
    }
    // The widget works on a copy, so a drag reaches the shape only after the check and scaling
    // below.
    float3 direction = s.lightDirection;
    if (widgets::DirectionWidget(Label(42), direction, 120, 0x202)) {
        const float squared = dot(direction, direction);
        // Scaling divides by the length, so a zero, tiny or non-finite vector is dropped and the
        // last direction stays. For example (0, 3, 4) has squared length 25 and is stored as (0,
        // 0.6, 0.8).
        if (std::isfinite(squared) && squared > 1e-8f) {
            s.lightDirection = direction / std::sqrt(squared);
            windowState::changes = true;
        }
    }
    windowState::changes |= finiteInput::InputFloat(Label(43), s.lightDirection.x, 0.05f, 0.5f, "%.2f");
    windowState::changes |= finiteInput::InputFloat(Label(44), s.lightDirection.y, 0.05f, 0.5f, "%.2f");
    windowState::changes |= finiteInput::InputFloat(Label(45), s.lightDirection.z, 0.05f, 0.5f, "%.2f");
}

// Lights stop after position and rotation, so scale, physics, mass and bounce are offered for
// other shapes only. The tables pair a label index with a pointer into the shape, so an edit lands
// directly in its field.
void TransformWidgets(shapeProp& s, bool light) {
    ImGui::TextUnformatted(Label(49));
    const std::pair<size_t, float*> fields[] = {
        {1, &s.position.x}, {31, &s.position.y}, {32, &s.position.z},
        {2, &s.rotation.x}, {18, &s.rotation.y}, {19, &s.rotation.z},
    };
    for (const auto& [label, value] : fields)
        windowState::changes |= finiteInput::InputFloat(Label(label), *value, 0.1f, 1, "%.1f");
    if (light) return;
    const std::pair<size_t, float*> scales[] = {{33, &s.scale.x}, {34, &s.scale.y}, {35, &s.scale.z}};
    for (const auto& [label, value] : scales)
        windowState::changes |= finiteInput::InputFloat(Label(label), *value, 0.1f, 1, "%.1f");
    // RadioButton only reports the click and leaves the flag alone, so the code flips it, which
    // lets a second click turn physics off.
    if (ImGui::RadioButton(Label(50), s.physics)) {
        s.physics = !s.physics;
        windowState::changes = true;
    }
    // The mass is saved with the shape; the bounce and the outline below are not.
    windowState::changes |= finiteInput::InputFloat(Label(51), s.mass, 0, 0, "%.3f");
    finiteInput::InputFloat(Label(52), s.restitution, 0, 0, "%.3f");
}

void OutlineWidgets(shapeProp& s) {
    ImGui::Separator();
    ImGui::TextUnformatted(Label(53));
    if (ImGui::RadioButton(Label(53), s.outlineEnabled)) s.outlineEnabled = !s.outlineEnabled;
    finiteInput::ColorEdit3(Label(54), s.outlineColor);
    finiteInput::SliderFloat(Label(55), s.outlineOpacity, 0, 1, "%.3f");
    ImGui::InputInt(Label(56), &s.outlineWidth, 1, 100);
}

}  // namespace

void gui::materialZoneSelector(int zone, const std::string& title, shapeProp& shape,
                               const std::vector<materialProp>& materials) {
    // Looked up with find because operator[] would add an entry for a zone merely by drawing its
    // row.
    const auto found = shape.MatAssignments.find(zone);
    const int choice = found == shape.MatAssignments.end() ? -1 : found->second;
    // A stored index can lie past the list: 3 with two materials is not valid, so the preview
    // falls back to Label(47) and DisplayName never gets that index.
    const bool valid = choice >= 0 && static_cast<size_t>(choice) < materials.size();
    const std::string preview = valid ? DisplayName(materials, static_cast<size_t>(choice)) : Label(47);
    // Every zone's combo uses the same label, so the zone number keeps their ImGui identifiers
    // apart.
    ImGui::PushID(zone);
    ImGui::TextUnformatted(title.c_str());
    if (ImGui::BeginCombo(Label(102), preview.c_str())) {
        if (ImGui::Selectable(Label(47), choice < 0)) {
            shape.MatAssignments[zone] = -1;
            windowState::changes = true;
        }
        for (size_t i = 0; i < materials.size(); ++i) {
            // Two materials may show the same name; the index keeps their rows distinct.
            ImGui::PushID(static_cast<int>(i));
            if (ImGui::Selectable(DisplayName(materials, i).c_str(), static_cast<int>(i) == choice)) {
                shape.MatAssignments[zone] = static_cast<int>(i);
                windowState::changes = true;
            }
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
    ImGui::PopID();
}

void gui::propertiesWindow(std::vector<shapeProp>& scene, std::vector<materialProp>& materials) {
    const float w = panel::DisplayWidth();
    panel::Place(w - 235, 0, 235, 520);
    panel::Begin(15, "Properties", kFixedWindowFlags);
    const int selected = windowState::currentShape;
    ImGui::Text("%s: %d", Label(0), selected);
    ImGui::Separator();
    // Covers -1, which deleting a shape sets, and an index beyond the scene, so the reference
    // taken below names an existing shape.
    if (selected < 0 || static_cast<size_t>(selected) >= scene.size()) {
        ImGui::TextUnformatted(Label(8));
        // ImGui needs one End for each Begin, so the early returns close the window too.
        ImGui::End();
        return;
    }
    shapeProp& s = scene[static_cast<size_t>(selected)];
    windowState::changes |= ImGui::InputText(Label(38), &s.name);
    const bool light = s.type == kDLight || s.type == kPLight;
    if (light) {
        LightWidgets(s);
    } else {
        ImGui::TextUnformatted(Label(46));
        materialZoneSelector(-1, Label(48), s, materials);
        std::vector<int32_t> zones;
        for (const auto& [zone, points] : s.MatZones) zones.push_back(zone);
        // Sorted so the rows run by ascending zone number, whatever order MatZones yields.
        std::sort(zones.begin(), zones.end());
        for (int32_t zone : zones)
            materialZoneSelector(zone, std::string(Label(123)) + " " + std::to_string(zone), s, materials);
    }
    TransformWidgets(s, light);
    OutlineWidgets(s);
    ImGui::Separator();
    ImGui::TextUnformatted(Label(57));
    if (ImGui::Button(Label(6))) {
        // The erase shifts later shapes down and s no longer names the deleted shape, so the
        // selection is cleared and the function returns before s is used again.
        scene.erase(scene.begin() + selected);
        windowState::currentShape = -1;
        windowState::changes = true;
        ImGui::End();
        return;
    }
    if (ImGui::Button(Label(7))) {
        s.position = {0, 0, 0};
        s.rotation = {0, 0, 0};
        s.scale = {1, 1, 1};
        windowState::changes = true;
    }
    ImGui::End();
}
