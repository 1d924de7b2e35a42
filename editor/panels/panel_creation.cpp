// The Creation and List windows and the placing of new shapes.
#include <imgui.h>

#include "core/scene/shapes.h"
#include "editor/panels/gui.h"
#include "editor/panels/panel_layout.h"

using panel::Label;

namespace {

// A template can stand in for a new shape when its mesh is complete.
bool UsableTemplate(const shapeProp& t) {
    return !t.vert.empty() && !t.indices.empty() && t.VColors.size() == t.vert.size();
}

// Gives back the mesh id taken by a shape that was not added, unless another id was taken since.
void ReturnMeshId(uint64_t id) {
    uint64_t expected = id + 1;
    shapeProp::nextMeshId.compare_exchange_strong(expected, id);
}

}  // namespace

bool gui::newShape(int type, std::vector<shapeProp>& scene, std::vector<materialProp>& materials) {
    if (type < 0) return false;
    std::vector<int32_t>& objects = windowState::Objects;
    if (objects.size() < static_cast<size_t>(type) + 1) objects.resize(static_cast<size_t>(type) + 1, 0);
    const int number = ++objects[static_cast<size_t>(type)];

    shapeProp shape;
    const shapeProp* source = nullptr;
    for (const shapeProp& t : Shapes::VShapes) {
        if (t.type == type && UsableTemplate(t)) {
            source = &t;
            break;
        }
    }
    if (source) {
        ReturnMeshId(shape.meshId);  // the copy shares the template's mesh id
        shape = *source;
    } else {
        shape.type = type;
        if (!Shapes::CreateMesh(shape, number)) {
            --objects[static_cast<size_t>(type)];
            ReturnMeshId(shape.meshId);
            return false;
        }
    }
    shape.type = type;
    if (!materials.empty() && type != kDLight && type != kPLight) shape.MatAssignments[-1] = 0;
    if (type == kPLight) shape.position = {0, 3, 0};
    scene.push_back(std::move(shape));
    windowState::currentShape = static_cast<int>(scene.size()) - 1;
    windowState::changes = true;
    return true;
}

void gui::creationWindow(std::vector<shapeProp>& scene, std::vector<materialProp>& materials) {
    panel::Place(0, 270, 150, std::max(0.0f, panel::DisplayHeight() - 455));
    panel::Begin(17, "Creation", kFixedWindowFlags);
    for (int type = 0; type <= kSkybox; ++type) {
        ImGui::PushID(type);
        if (ImGui::Button(Label(58 + static_cast<size_t>(type)))) newShape(type, scene, materials);
        ImGui::PopID();
    }
    ImGui::End();
}

void gui::listWindow(const std::vector<shapeProp>& scene) {
    panel::Place(0, 0, 150, 270);
    panel::Begin(14, "List", kFixedWindowFlags);
    for (size_t i = 0; i < scene.size(); ++i) {
        ImGui::PushID(static_cast<int>(i));
        if (ImGui::Button(scene[i].name.c_str())) windowState::currentShape = static_cast<int>(i);
        ImGui::PopID();
    }
    ImGui::End();
}
