// Lookup of the first scene object with an id or a name without scanning the scene each call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/scene/scene.h"

namespace KXAPIHost {

// Maps ids and names to the position of their first object. Rebuilt after Invalidate or
// when the scene's storage or size changed. A hit is checked against the scene and a miss
// confirmed by a scan. Code that replaces or renames scene objects outside the host calls
// Invalidate, or an earlier object that newly carries a name or id may be passed over.
class SceneIndex {
public:
    std::optional<size_t> FindId(const std::vector<shapeProp>& scene, uint64_t id);
    std::optional<size_t> FindName(const std::vector<shapeProp>& scene, std::string_view name);
    // Call after any change of membership, order, ids or names.
    void Invalidate() { valid_ = false; }

private:
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    void Refresh(const std::vector<shapeProp>& scene);
    std::optional<size_t> Scan(const std::vector<shapeProp>& scene, const std::function<bool(const shapeProp&)>& match);

    bool valid_ = false;
    const shapeProp* data_ = nullptr;
    size_t size_ = 0;
    std::unordered_map<uint64_t, size_t> ids_;
    std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> names_;
};

}  // namespace KXAPIHost
