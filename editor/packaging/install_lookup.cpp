/*
 * Finds the installation and its shaders by walking up from the executable's folder, and compares
 * paths for overlap. The walks return the first folder that passes a content test, or an empty
 * path. The comparisons split both paths into resolved components, so links and ".." do not hide
 * that two paths meet.
 */
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/system/folder_walk.h"
#include "editor/packaging/file_tests.h"
#include "editor/packaging/package_build.h"

namespace fs = std::filesystem;

namespace {

using fileTests::IsDirectory;
using fileTests::IsRegularFile;

// A trailing slash yields an empty last component, which is dropped so that "/a/b/" equals "/a/b".
std::vector<fs::path> Components(const fs::path& path) {
    std::error_code error;
    fs::path full = fs::weakly_canonical(fs::absolute(path, error), error);
    if (error) full = path.lexically_normal();
    std::vector<fs::path> parts;
    for (const fs::path& part : full) {
        if (!part.empty()) parts.push_back(part);
    }
    return parts;
}

// Comparing whole components keeps "/p/Game" from counting as the start of "/p/Game2", which a
// text prefix would. Equal lists pass, and so does an empty run.
bool IsLeadingRun(const std::vector<fs::path>& run, const std::vector<fs::path>& of) {
    if (run.size() > of.size()) return false;
    for (size_t i = 0; i < run.size(); ++i) {
        if (run[i] != of[i]) return false;
    }
    return true;
}

}  // namespace

bool guiPackageBuild::IsInstallRoot(const fs::path& folder) {
    if (!IsRegularFile(folder / "KXAPI" / "CMakeLists.txt") || !IsDirectory(folder / "backends")) return false;
    for (const char* player : {"KX_Sim", "KX_Sim.exe", "KX_Sim_Test", "KX_Sim_Test.exe"}) {
        if (IsRegularFile(folder / player)) return true;
    }
    return false;
}

fs::path guiPackageBuild::FindEngineRootDirectory() {
    return folderWalk::FindUpwards(GetExecutableDirectory(), [](const fs::path& dir) -> fs::path {
        if (IsInstallRoot(dir)) return dir;
        std::error_code error;
        // Direct subfolders are tried as well, so an installation beside the walked path is found.
        // A folder that cannot be read ends the loop, and the walk goes on upwards.
        for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
            if (IsDirectory(it->path()) && IsInstallRoot(it->path())) return it->path();
        }
        return {};
    });
}

bool guiPackageBuild::HasSelectionOutlineShader(const fs::path& folder) {
    std::ifstream in(folder / "shader.hlsl", std::ios::binary);
    if (!in) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return text.find("PSOutline") != std::string::npos;
}

fs::path guiPackageBuild::FindCompatibleShaderDirectory(const fs::path& installRoot) {
    if (HasSelectionOutlineShader(installRoot / "Shaders")) return installRoot / "Shaders";
    return folderWalk::FindUpwards(GetExecutableDirectory(), [](const fs::path& dir) {
        return HasSelectionOutlineShader(dir / "Shaders") ? dir / "Shaders" : fs::path();
    });
}

// True when either path holds the other or both are the same, in whichever order they are given.
bool guiPackageBuild::PathsOverlap(const fs::path& a, const fs::path& b) {
    const std::vector<fs::path> first = Components(a), second = Components(b);
    return IsLeadingRun(second, first) || IsLeadingRun(first, second);
}

bool guiPackageBuild::PathIsInside(const fs::path& inner, const fs::path& outer) {
    return IsLeadingRun(Components(outer), Components(inner));
}
