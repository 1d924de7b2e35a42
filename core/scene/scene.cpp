#include "core/scene/scene.h"

#include <algorithm>

std::atomic<uint64_t> shapeProp::nextMeshId{1};

// Constructed ahead of, and so destroyed after, every object of default priority: a package
// build that the editor's interface object waits for while the program ends still looks names up.
ShapeTypeList type __attribute__((init_priority(1000))){"Cube",  "Sphere", "Cone",    "Cylinder", "Torus",
                                                        "Plane", "DLight", "PLight", "Pyramid",  "Skybox"};

int32_t ShapeTypeList::Append(std::string name) {
    std::lock_guard lock(mutex_);
    names_.push_back(std::move(name));
    return static_cast<int32_t>(names_.size() - 1);
}

int32_t ShapeTypeList::Find(std::string_view name) const {
    std::lock_guard lock(mutex_);
    auto it = std::find(names_.begin(), names_.end(), name);
    return it == names_.end() ? -1 : static_cast<int32_t>(it - names_.begin());
}

std::string ShapeTypeList::At(size_t index) const {
    std::lock_guard lock(mutex_);
    return index < names_.size() ? names_[index] : std::string();
}

size_t ShapeTypeList::Size() const {
    std::lock_guard lock(mutex_);
    return names_.size();
}

std::vector<std::string> ShapeTypeList::Snapshot() const {
    std::lock_guard lock(mutex_);
    return names_;
}

void ShapeTypeList::Truncate(size_t size) {
    std::lock_guard lock(mutex_);
    if (size < names_.size()) names_.resize(size);
}

void ShapeTypeList::Cover(size_t index, const std::string& name) {
    std::lock_guard lock(mutex_);
    if (index >= names_.size()) names_.resize(index + 1);
    if (names_[index].empty()) names_[index] = name;
}
