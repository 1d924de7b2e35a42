// Temporary project folders and level outputs for the file tests.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/saveLoad.h"

namespace fixture {

namespace fs = std::filesystem;

// A fresh folder under the system temp dir, removed at the end of the test.
class TempDir {
public:
    explicit TempDir(const std::string& name = "kx-project") {
        std::string pattern = (fs::temp_directory_path() / (name + "-XXXXXX")).string();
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

// A shape whose text takes about vertices * 260 bytes, values differing from vertex to vertex.
inline shapeProp BigShape(const std::string& name, size_t vertices) {
    shapeProp s;
    s.name = name;
    s.type = 10;
    for (size_t i = 0; i < vertices; ++i) {
        const float f = static_cast<float>(i) * 0.37f;
        s.vert.push_back({f, -f, f * 0.5f, 1});
        s.VColors.push_back({0.25f, f, 1});
        s.indices.push_back(static_cast<uint32_t>(i));
    }
    return s;
}

// Runs body in a child process whose files may not grow beyond limit bytes (writes past it fail
// with EFBIG instead of the signal) and returns the text body returned, or why the child ended.
inline std::string WithFileSizeLimit(rlim_t limit, const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small {};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = limit;
        std::string result = ::setrlimit(RLIMIT_FSIZE, &small) == 0 ? body() : "setrlimit failed";
        const char* at = result.data();
        for (size_t left = result.size(); left > 0;) {
            const ssize_t n = ::write(pipeEnds[1], at, left);
            if (n <= 0) break;
            at += n;
            left -= static_cast<size_t>(n);
        }
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, static_cast<size_t>(n));
    ::close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return "fork failed";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child ended with status " + std::to_string(status);
    return result;
}

}  // namespace fixture
