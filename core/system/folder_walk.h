// The walk from a folder up to the file-system root.
#pragma once

#include <filesystem>
#include <utility>

namespace folderWalk {

// The first non-empty result of find(folder) for start and then each of its parents in turn, up to
// and including the root; empty when none gives one (and for an empty start).
template <class Find>
std::filesystem::path FindUpwards(std::filesystem::path start, Find&& find) {
    if (start.empty()) return {};
    for (;;) {
        if (std::filesystem::path found = find(start); !found.empty()) return found;
        std::filesystem::path parent = start.parent_path();
        if (parent.empty() || parent == start) return {};
        start = std::move(parent);
    }
}

}  // namespace folderWalk
