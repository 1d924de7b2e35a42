/*
 * Builds a material from dialog fields, stores it in the list and copies its texture into the
 * project. The edited index ties the list steps together: -1 means a new material,
 * kEditedMaterialGone a deleted one, and values from 0 up a list position. CopyMaterialTexture
 * changes texture only on success, so a failed copy leaves the earlier path in place.
 */
#include <system_error>

#include "editor/actions/dialog_actions.h"

namespace dialogs {

namespace fs = std::filesystem;

materialProp MaterialFromFields(const std::string& name, const float color[3], const std::string& texture,
                                float roughness, float metallic, float emission, float transparency,
                                size_t materialCount) {
    materialProp material;
    material.name = name.empty() ? "Material " + std::to_string(materialCount + 1) : name;
    material.color = float3{color[0], color[1], color[2]};
    material.TexPath = texture;
    material.roughness = roughness;
    material.metallic = metallic;
    material.emission = emission;
    material.transparency = transparency;
    return material;
}

std::optional<size_t> StoreMaterial(std::vector<materialProp>& materials, int edited, materialProp material) {
    if (edited == -1) {
        materials.push_back(std::move(material));
        return materials.size() - 1;
    }
    // The sign test comes first, because a negative index cast to size_t would become huge; it
    // also catches kEditedMaterialGone.
    if (edited < 0 || static_cast<size_t>(edited) >= materials.size()) return std::nullopt;
    materials[static_cast<size_t>(edited)] = std::move(material);
    return static_cast<size_t>(edited);
}

int EditedAfterDelete(int edited, size_t deleted) {
    if (edited < 0) return edited;
    const size_t index = static_cast<size_t>(edited);
    if (index == deleted) return kEditedMaterialGone;
    // Materials after the removed one move down: with edited 3, deleting 1 gives 2, while deleting
    // 5 leaves 3.
    return index > deleted ? edited - 1 : edited;
}

bool CopyMaterialTexture(const std::string& project, const std::string& materialName, size_t materialCount,
                         const fs::path& chosen, std::string& texture, std::string& error) {
    error.clear();
    if (project.empty()) {
        texture = chosen.string();
        return true;
    }
    // Only the last path component is kept, so "a/b" yields "b" and the copy lands directly in
    // Materials.
    std::string base = fs::path(materialName).filename().string();
    if (base.empty() || base == "." || base == "..") base = "Material";
    const fs::path folder = fs::path(project) / "Textures" / "Materials";
    const fs::path copy = folder / (base + "_" + std::to_string(materialCount) + chosen.extension().string());
    std::error_code failure;
    fs::create_directories(folder, failure);
    // Skipped when the folder could not be made, so failure still holds that first error.
    if (!failure) fs::copy_file(chosen, copy, fs::copy_options::overwrite_existing, failure);
    if (failure) {
        error = fs::filesystem_error("Texture copy failed", chosen, copy, failure).what();
        return false;
    }
    texture = copy.lexically_relative(project).generic_string();
    return true;
}

}  // namespace dialogs
