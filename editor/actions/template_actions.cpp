/*
 * Keeps the template list and the scene in step and prepares the folder browser for build output.
 * An import adds a template after its mesh has loaded, and a deletion also takes the scene shapes
 * of the same type. PrepareBuildBrowser opens the browser even when the folder could not be
 * created and a message was set.
 */
#include <algorithm>
#include <system_error>

#include "core/files/saveLoad.h"
#include "editor/actions/dialog_actions.h"
#include "editor/widgets/file_browser.h"

namespace dialogs {

namespace fs = std::filesystem;

bool ImportTemplate(const std::string& path, const std::vector<materialProp>& materials,
                    std::vector<shapeProp>& templates) {
    shapeProp shape;
    shape.name = fs::path(path).stem().string();
    if (!saveLoad::ImportMesh(path, shape, nullptr, nullptr)) return false;
    if (!materials.empty()) shape.MatAssignments[-1] = 0;
    templates.push_back(std::move(shape));
    return true;
}

void DeleteTemplate(size_t index, std::vector<shapeProp>& templates, std::vector<shapeProp>& scene) {
    if (index >= templates.size()) return;
    // Copied before the erase, which destroys this element or moves another one into its place.
    const int32_t type = templates[index].type;
    templates.erase(templates.begin() + static_cast<std::ptrdiff_t>(index));
    std::erase_if(scene, [type](const shapeProp& shape) { return shape.type == type; });
}

void PrepareBuildBrowser(const std::string& project, widgets::FileBrowser& browser, std::string& message) {
    if (!project.empty()) {
        const fs::path folder = fs::path(project).parent_path() / "Build";
        std::error_code error;
        // An existing folder is not an error here.
        fs::create_directories(folder, error);
        if (error)
            message = "Не удалось создать папку вывода: " + error.message();
        else
            browser.SetPwd(folder);
    }
    browser.Open();
}

}  // namespace dialogs
