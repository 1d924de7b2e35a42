// The Content window with its template and material tiles, the material editor and what the
// four file browsers do with a choice.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <optional>

#include "core/scene/template_shapes.h"
#include "editor/panels/finite_inputs.h"
#include "editor/panels/gui.h"
#include "editor/panels/panel_layout.h"

using namespace windowState;
using panel::Label;

namespace {

// Lays out tile k of a grid with columns per row and reports the combo's chosen item:
// 0 for the first, 1 for "Delete".
std::optional<int> Tile(size_t k, size_t first, int columns, const char* id, const std::string& name,
                        size_t firstItem) {
    // Tiles continue the current row except at the first tile and where k + 1 is a multiple of
    // columns. With first 1 and columns 4, tiles 1 and 2 share a row and new rows begin at 3, 7
    // and 11. The first tile is exempt because there may be no item before it to continue from.
    // columns must not be zero.
    if (k != first && (k + 1) % static_cast<size_t>(columns) != 0) ImGui::SameLine();
    // Tiles of one kind share the same combo id, so the index is pushed to keep them apart;
    // otherwise two tiles would react as one widget.
    ImGui::PushID(static_cast<int>(k));
    ImGui::SetNextItemWidth(75);
    std::optional<int> chosen;
    // The name is cut to 50 pixels so that it fits the 75-pixel combo beside its arrow. EndCombo
    // belongs inside the branch: ImGui requires it just when BeginCombo returned true.
    if (ImGui::BeginCombo(id, gui::TruncateText(name, 50).c_str())) {
        if (ImGui::Selectable(Label(firstItem))) chosen = 0;
        if (ImGui::Selectable(Label(6))) chosen = 1;
        ImGui::EndCombo();
    }
    ImGui::PopID();
    return chosen;
}

}  // namespace

void gui::contentWindow(std::vector<shapeProp>& scene, std::vector<materialProp>& materials,
                        widgets::FileBrowser& importBrowser) {
    const float w = panel::DisplayWidth(), h = panel::DisplayHeight();
    // Fills the space between 150 pixels at the left and the 235-pixel assistant window at the
    // right, below y 520: a 1280 x 720 display gives 895 x 200. The lower bound of zero keeps
    // small displays from producing negative sizes.
    panel::Place(150, 520, std::max(0.0f, w - 385), std::max(0.0f, h - 520));
    panel::Begin(98, "Content", kFixedWindowFlags);

    const float left = std::min(ImGui::GetContentRegionAvail().x, 220.0f);
    ImGui::BeginChild("Creation", ImVec2(left, 130), true);
    const ImVec2 full(-1, 0);
    // Sets a flag instead of opening the popup here. ImGui derives popup ids from the window and
    // id stack, so OpenPopup inside this child would not match the BeginPopup in classNamePopup().
    if (ImGui::Button(Label(99), full)) openClassNamePopup = true;
    ImGui::Button(Label(100), full);
    if (ImGui::Button(Label(101), full)) importBrowser.Open();
    if (ImGui::Button(Label(102), full)) {
        // -1 marks a new material, as opposed to the index that editMaterial() stores.
        editedMaterial = -1;
        materialError.clear();
        showMaterialEditor = true;
    }
    ImGui::EndChild();

    ImGui::SameLine();
    // With a display 1280 wide and left at 220, this is 1045 - 440 = 605 pixels, which gives 8
    // columns of 75. On a narrow display the width drops to 1 and the division to 0, so columns is
    // raised to 1 to keep Tile() from dividing by zero.
    const float right = std::max(1.0f, (w - 235) - 2 * left);
    ImGui::BeginChild("Content", ImVec2(right, 130), true);
    const int columns = std::max(1, static_cast<int>(right / 75));
    // A deletion is noted and carried out after the loop, because removing an entry while walking
    // the list would shift the indices still to come.
    std::optional<size_t> deleteTemplate;
    // Imported models have tiles; the built-in shape types have the Creation window.
    std::optional<size_t> firstTile;
    for (size_t k = 0; k < Shapes::VShapes.size(); ++k) {
        if (Shapes::VShapes[k].type <= kSkybox) continue;
        // The first tile is the first template that passes the filter, seldom index 0, and Tile()
        // needs it to know where the grid begins.
        if (!firstTile) firstTile = k;
        const std::optional<int> chosen = Tile(k, *firstTile, columns, "##shape", Shapes::VShapes[k].name, 103);
        if (chosen == 0) newShape(Shapes::VShapes[k].type, scene, materials);
        if (chosen == 1) deleteTemplate = k;
    }
    if (deleteTemplate) {
        // The scene goes along with the templates, since its shapes may be of the type being
        // deleted.
        dialogs::DeleteTemplate(*deleteTemplate, Shapes::VShapes, scene);
        changes = true;
    }
    std::optional<size_t> deletedMaterial;
    // Starts at 1: material 0 gets no tile and therefore cannot be edited or deleted from here.
    // Passing 1 as the first index also starts the materials on a new row below the templates.
    for (size_t m = 1; m < materials.size(); ++m) {
        const std::optional<int> chosen = Tile(m, 1, columns, "##mat", materials[m].name, 104);
        if (chosen == 0) editMaterial(materials, m);
        if (chosen == 1) deletedMaterial = m;
    }
    if (deletedMaterial) deleteMaterial(materials, *deletedMaterial);
    ImGui::EndChild();
    ImGui::End();
}

void gui::materialEditor(std::vector<materialProp>& materials, widgets::FileBrowser& textureBrowser) {
    // ImGui's own first size fits fields as wide as a share of the window, which leaves no room
    // for their labels: the first size holds a field and the widest label; ImGui fits the height.
    const ImGuiStyle& style = ImGui::GetStyle();
    float labels = 0;
    // Has to list the labels of the fields drawn below; a field added there with a wider label
    // needs its number here too. With a 13-pixel font, labels 90 wide, inner spacing 4 and padding
    // 8, the first width is 182 + 4 + 90 + 16 = 292.
    for (size_t label : {38, 3, 106, 107, 108, 55}) labels = std::max(labels, ImGui::CalcTextSize(Label(label)).x);
    const float field = ImGui::GetFontSize() * 14;
    ImGui::SetNextWindowSize(ImVec2(field + style.ItemInnerSpacing.x + labels + 2 * style.WindowPadding.x, 0),
                             ImGuiCond_FirstUseEver);
    if (!panel::Begin(105, "Create material", 0, &showMaterialEditor)) {
        // ImGui expects End even when Begin reports that there is nothing to draw, unlike combos
        // and popups.
        ImGui::End();
        return;
    }
    // A negative width is measured from the right edge, so the fields grow with the window while
    // the labels keep their room.
    ImGui::PushItemWidth(-(labels + style.ItemInnerSpacing.x));  // the fields leave room for the labels
    ImGui::InputText(Label(38), &matName);
    finiteInput::ColorEdit3(Label(3), matColor);
    finiteInput::SliderFloat(Label(106), matRoughness, 0, 1, "%.3f");
    finiteInput::SliderFloat(Label(107), matMetallic, 0, 1, "%.3f");
    finiteInput::SliderFloat(Label(108), matEmission, 0, 10, "%.3f");
    finiteInput::SliderFloat(Label(55), matTransparency, 0, 1, "%.3f");
    ImGui::PopItemWidth();
    // Paths and messages go through "%s" because a percent sign in them would otherwise be read as
    // a format.
    ImGui::TextWrapped("%s: %s", Label(109), matTexture.empty() ? Label(47) : matTexture.c_str());
    if (ImGui::Button(Label(110))) textureBrowser.Open();
    if (!matTextureError.empty()) ImGui::TextWrapped("%s", matTextureError.c_str());
    // The result needs no check: createMaterial() hides the window itself on success, and a
    // refusal sets materialError, which is drawn further down in this same frame.
    if (ImGui::Button(Label(111))) createMaterial(materials);
    ImGui::SameLine();
    if (ImGui::Button(Label(12))) showMaterialEditor = false;
    if (!materialError.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.4f, 0.4f, 1));
        ImGui::TextWrapped("%s", materialError.c_str());
        ImGui::PopStyleColor();
    }
    ImGui::End();
}

// Handles the four browsers alike: draw, act on a finished choice, then clear it. Without
// ClearSelected the same choice would still be there next frame and the build, copy or import
// would run again. The browsers are opened elsewhere and drawn here, after the other windows.
void gui::fileBrowsers(std::vector<shapeProp>& scene, std::vector<materialProp>& materials,
                       AudioSounds::RuntimeSounds& loadedSounds, std::vector<std::string>& soundFiles,
                       AudioSounds::Engine& audioEngine, widgets::FileBrowser& moduleOutputBrowser,
                       widgets::FileBrowser& textureBrowser, widgets::FileBrowser& importBrowser,
                       widgets::FileBrowser& soundBrowser) {
    moduleOutputBrowser.Display();
    if (moduleOutputBrowser.HasSelected()) {
        startBuildFrom(moduleOutputBrowser.GetSelected().string(), scene, materials, soundFiles);
        moduleOutputBrowser.ClearSelected();
    }
    textureBrowser.Display();
    if (textureBrowser.HasSelected()) {
        textureChosen(textureBrowser.GetSelected().string(), materials);
        textureBrowser.ClearSelected();
    }
    importBrowser.Display();
    if (importBrowser.HasSelected()) {
        importModel(importBrowser.GetSelected().string(), materials);
        importBrowser.ClearSelected();
    }
    soundBrowser.Display();
    if (soundBrowser.HasSelected()) {
        std::string error;
        // Without a started engine, null is passed. The project counts as changed only when the
        // sound was added; a failure leaves that flag alone and explains itself in statusMessage.
        if (AudioSounds::Add(audioEngine.started ? &audioEngine.engine : nullptr, PName,
                             soundBrowser.GetSelected().string(), loadedSounds, soundFiles, error)) {
            changes = true;
            statusMessage.clear();
        } else {
            statusMessage = error;
        }
        soundBrowser.ClearSelected();
    }
}
