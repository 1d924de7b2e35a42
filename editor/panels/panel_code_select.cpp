// The Code Select window: the level's module source, UI document and font, chosen from the project.
#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include "editor/panels/gui.h"
#include "editor/panels/panel_layout.h"

using panel::Label;
namespace fs = std::filesystem;

namespace {

// A combo of the regular files with the extension in folder, in directory order; a missing or
// unreadable folder lists nothing.
void FileCombo(const char* label, const std::string& preview, const fs::path& folder, const char* extension,
               const std::function<void(const fs::path&)>& choose) {
    if (!ImGui::BeginCombo(label, preview.c_str())) return;
    std::error_code error;
    int id = 0;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        std::error_code kindError;
        if (!it->is_regular_file(kindError) || it->path().extension() != extension) continue;
        ImGui::PushID(id++);
        const std::string name = it->path().filename().string();
        if (ImGui::Selectable(name.c_str(), name == preview)) choose(it->path());
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

// A level setting is saved with the level: a new value is a change to save.
void SetLevelSetting(std::string& setting, std::string value) {
    if (setting == value) return;
    setting = std::move(value);
    windowState::changes = true;
}

}  // namespace

void gui::codeSelectWindow() {
    panel::Place(410, 0, std::max(0.0f, panel::DisplayWidth() - 1005), 150);
    panel::Begin(85, "Code Select", 0);
    const fs::path project(windowState::PName);
    FileCombo(Label(86), windowState::ABI, project / "Code", ".cpp",
              [](const fs::path& f) { SetLevelSetting(windowState::ABI, f.stem().string() + ".so"); });
    FileCombo(Label(87), windowState::UIPath, project / "Code", ".rml",
              [](const fs::path& f) { SetLevelSetting(windowState::UIPath, f.filename().string()); });
    FileCombo(Label(88), windowState::fontPath, project / "Fonts", ".ttf", [](const fs::path& f) {
        SetLevelSetting(windowState::fontPath, (fs::path("Fonts") / f.filename()).generic_string());
    });
    ImGui::End();
}
