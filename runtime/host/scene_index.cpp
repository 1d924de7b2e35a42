#include "runtime/host/scene_index.h"

namespace KXAPIHost {

void SceneIndex::Refresh(const std::vector<shapeProp>& scene) {
    if (valid_ && data_ == scene.data() && size_ == scene.size()) return;
    ids_.clear();
    names_.clear();
    for (size_t i = 0; i < scene.size(); ++i) {
        ids_.try_emplace(scene[i].meshId, i);
        names_.try_emplace(scene[i].name, i);
    }
    data_ = scene.data();
    size_ = scene.size();
    valid_ = true;
}

std::optional<size_t> SceneIndex::FindId(const std::vector<shapeProp>& scene, uint64_t id) {
    Refresh(scene);
    if (const auto it = ids_.find(id); it != ids_.end() && scene[it->second].meshId == id) return it->second;
    return Scan(scene, [id](const shapeProp& s) { return s.meshId == id; });
}

std::optional<size_t> SceneIndex::FindName(const std::vector<shapeProp>& scene, std::string_view name) {
    Refresh(scene);
    if (const auto it = names_.find(name); it != names_.end() && scene[it->second].name == name) return it->second;
    return Scan(scene, [name](const shapeProp& s) { return s.name == name; });
}

std::optional<size_t> SceneIndex::Scan(const std::vector<shapeProp>& scene,
                                       const std::function<bool(const shapeProp&)>& match) {
    for (size_t i = 0; i < scene.size(); ++i) {
        if (match(scene[i])) {
            // The index missed a present object: the scene changed behind it.
            valid_ = false;
            return i;
        }
    }
    return std::nullopt;
}

}  // namespace KXAPIHost
