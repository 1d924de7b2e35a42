// Temporary project folders and level outputs for the file tests.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/saveLoad.h"

namespace fixture {

namespace fs = std::filesystem;

// A fresh folder under the system temp dir, removed at the end of the test.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "kx-project-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }
    std::string str() const { return path_.string(); }

private:
    fs::path path_;
};

inline void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The files of a folder, names only, sorted.
inline std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every output of the level reader, starting at values no file produces.
struct LevelOutputs {
    std::vector<shapeProp> scene = std::vector<shapeProp>(2);
    std::string abi = "old.so";
    int32_t shadowMap = 333;
    std::vector<int32_t> objects{7};
    std::string uiPath = "old.rml";
    std::string fontPath = "old.ttf";
    std::vector<materialProp> materials = std::vector<materialProp>(3);
    std::vector<std::string> sounds{"old.wav"};

    void Load(saveLoad& io, const std::string& project, const std::string& level) {
        io.loadLevel(scene, project, level, abi, shadowMap, objects, uiPath, fontPath, materials, sounds);
    }
    // Is every output still as constructed?
    bool Untouched() const {
        const LevelOutputs fresh;
        return scene.size() == 2 && abi == fresh.abi && shadowMap == fresh.shadowMap && objects == fresh.objects &&
               uiPath == fresh.uiPath && fontPath == fresh.fontPath && materials.size() == 3 &&
               materials[0].name.empty() && sounds == fresh.sounds;
    }
};

}  // namespace fixture
