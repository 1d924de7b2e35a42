/*
 * Guards what goes into a cmake build and drops a build folder's cache when it no longer fits.
 * Names and paths pass through one character filter, which allows slashes for paths only. The
 * cache check compares the source folder recorded by cmake with the one about to be used, and
 * deletes on any doubt.
 */
#include <fstream>
#include <iostream>
#include <string_view>
#include <system_error>

#include "editor/package_build.h"

namespace fs = std::filesystem;

namespace {

// Characters that survive cmake and the build files it generates (make, ninja) unchanged:
// letters, digits, UTF-8 sequences, the single quote and a few marks. '"', "$", "`", ";", "#", "%", "\",
// ":", "|", "?" and control characters do not, or change what a build command does.
bool IsBuildSafeChar(unsigned char ch, bool slashAllowed) {
    // Bytes from 0x80 up belong to UTF-8 sequences, so a Cyrillic name passes byte by byte.
    if (ch >= 0x80) return true;
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
    if (ch == '/') return slashAllowed;
    return std::string_view(" _-.+,=@~()[]'").find(static_cast<char>(ch)) != std::string_view::npos;
}

}  // namespace

bool guiPackageBuild::IsValidModuleName(const std::string& name) {
    // Both dot names consist of allowed characters but would mean a folder itself or its parent.
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char ch : name) {
        if (!IsBuildSafeChar(ch, false)) return false;
    }
    return true;
}

bool guiPackageBuild::IsBuildSafePath(const fs::path& path) {
    std::error_code error;
    // The absolute form is tested, so a forbidden character in a parent folder counts too.
    const fs::path absolute = fs::absolute(path, error);
    const std::string text = error ? path.string() : absolute.string();
    for (unsigned char ch : text) {
        if (!IsBuildSafeChar(ch, true)) return false;
    }
    return true;
}

bool guiPackageBuild::ClearStaleCMakeCache(const fs::path& buildDir, const fs::path& sourceDir) {
    const fs::path cache = buildDir / "CMakeCache.txt";
    std::ifstream in(cache);
    if (!in) return false;
    static constexpr std::string_view kKey = "CMAKE_HOME_DIRECTORY:INTERNAL=";
    std::string line, configuredFrom;
    while (std::getline(in, line)) {
        if (line.compare(0, kKey.size(), kKey) == 0) {
            configuredFrom = line.substr(kKey.size());
            break;
        }
    }
    in.close();
    std::error_code error;
    const fs::path wanted = fs::weakly_canonical(fs::absolute(sourceDir), error);
    // The cache is kept only when it names a source folder, both paths resolve without error and
    // they are equal.
    if (!configuredFrom.empty() && !error && fs::weakly_canonical(configuredFrom, error) == wanted && !error)
        return false;
    std::cout << "[KXAPI] Clearing the CMake cache of another installation in " << buildDir.string() << "\n"
              << std::flush;
    fs::remove(cache);
    fs::remove_all(buildDir / "CMakeFiles");
    return true;
}
