/*
 * Finds runtime files by probing the disk, reporting a miss as an empty path or as the unchanged
 * input. ResolveResourceDirectory tries its starting points in order, and FindResourceRoot climbs
 * from each until HasRuntimeResources accepts a folder. Filesystem queries take an error code, so
 * a failed one counts as not found instead of throwing.
 */
#include "core/system/build_config.h"

#include <unistd.h>

#include "core/system/folder_walk.h"

#include <system_error>

#ifndef KX_SHADER_DIRECTORY
#define KX_SHADER_DIRECTORY ""
#endif

namespace fs = std::filesystem;

namespace build_config {

const char* const ShaderDirectory = KX_SHADER_DIRECTORY;

fs::path GetExecutableDirectory() {
    char buffer[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    // readlink adds no terminator; the zeroed buffer supplies it. A length of 4095 fills the space
    // offered and may mean a truncated path, so it is rejected.
    if (length <= 0 || length >= static_cast<ssize_t>(sizeof(buffer) - 1)) return {};
    return fs::path(buffer).parent_path();
}

bool HasRuntimeResources(const fs::path& directory) {
    std::error_code error;
    if (!fs::is_regular_file(fs::status(directory / "Shaders" / "shader.hlsl", error))) return false;
    return fs::is_directory(fs::status(directory / "backends", error));
}

fs::path FindResourceRoot(fs::path start) {
    // GetExecutableDirectory reports failure as an empty path, which ends here as no root.
    if (start.empty()) return {};
    std::error_code error;
    const fs::path absolute = fs::absolute(start, error);
    if (error) return {};
    // Resolves symlinks first, so the climb follows the real parent folders.
    const fs::path canonical = fs::weakly_canonical(absolute, error);
    if (error) return {};
    return folderWalk::FindUpwards(canonical,
                                   [](const fs::path& dir) { return HasRuntimeResources(dir) ? dir : fs::path(); });
}

fs::path ResolveResourceDirectory(const fs::path& hint) {
    if (fs::path root = FindResourceRoot(hint); !root.empty()) return root;
    if (fs::path root = FindResourceRoot(GetExecutableDirectory()); !root.empty()) return root;
    std::error_code error;
    const fs::path cwd = fs::current_path(error);
    if (!error) {
        if (fs::path root = FindResourceRoot(cwd); !root.empty()) return root;
    }
    return FindResourceRoot(ShaderDirectory);
}

fs::path FindResourceFile(const fs::path& relative, const fs::path& root) {
    std::error_code error;
    if (relative.is_absolute() || fs::is_regular_file(relative, error) || root.empty()) return relative;
    // Normalising drops the dot: root /opt/kx with ./tool gives /opt/kx/tool.
    const fs::path installed = (root / relative).lexically_normal();
    return fs::is_regular_file(installed, error) ? installed : relative;
}

fs::path FindInstalledProgram(const std::string& name) {
    return FindResourceFile(fs::path(".") / name, GetExecutableDirectory());
}

}  // namespace build_config
