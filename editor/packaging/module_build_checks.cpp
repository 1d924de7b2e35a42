#include <fstream>
#include <iostream>
#include <string_view>
#include <system_error>

#include "editor/packaging/package_build.h"

namespace fs = std::filesystem;

namespace {

// Module names: letters, digits, UTF-8 sequences, the single quote and a few marks.
bool IsModuleNameChar(unsigned char ch) {
    if (ch >= 0x80) return true;
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return true;
    return std::string_view(" _-.+,=@~()[]'").find(static_cast<char>(ch)) != std::string_view::npos;
}

// Path characters that cmake or the Makefiles it generates change or split: tried one by one
// with the module build project. Everything else, "&", "!", "?", "$", "{", "}" and "`"
// included, reaches the compiler unchanged.
bool IsPathCharCMakeCannotCarry(unsigned char ch) {
    return ch < 0x20 || std::string_view("\"#%:;[\\]|").find(static_cast<char>(ch)) != std::string_view::npos;
}

}  // namespace

bool guiPackageBuild::IsValidModuleName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char ch : name) {
        if (!IsModuleNameChar(ch)) return false;
    }
    return true;
}

bool guiPackageBuild::IsBuildSafePath(const fs::path& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(path, error);
    const std::string text = error ? path.string() : absolute.string();
    for (unsigned char ch : text) {
        if (IsPathCharCMakeCannotCarry(ch)) return false;
    }
    // "$(" and "${" open a variable reference that cmake or make expand inside generated paths.
    return text.find("$(") == std::string::npos && text.find("${") == std::string::npos;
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
    if (!configuredFrom.empty() && !error && fs::weakly_canonical(configuredFrom, error) == wanted && !error)
        return false;
    std::cout << "[KXAPI] Clearing the CMake cache of another installation in " << buildDir.string() << "\n"
              << std::flush;
    fs::remove(cache);
    fs::remove_all(buildDir / "CMakeFiles");
    return true;
}
