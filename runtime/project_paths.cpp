/*
 * Resolves relative paths against the project, trying its root before a fixed subfolder, and
 * quotes paths for messages.
 */
#include "runtime/project_paths.h"

namespace fs = std::filesystem;

namespace {
fs::path ResolveIn(const fs::path& project, const char* subFolder, const fs::path& p) {
    // On Windows a path with a root directory but no drive also passes and is returned unchanged.
    if (p.has_root_directory()) return p;
    std::error_code ec;
    const fs::path direct = project / p;
    // The error_code overload keeps a missing file from throwing, so the search moves on.
    if (fs::is_regular_file(fs::status(direct, ec))) return fs::absolute(direct, ec);
    const fs::path inFolder = project / subFolder / p;
    if (fs::is_regular_file(fs::status(inFolder, ec))) return fs::absolute(inFolder, ec);
    return inFolder;
}
}  // namespace

fs::path ResolveProjectFontPath(const fs::path& project, const fs::path& p) { return ResolveIn(project, "Fonts", p); }

fs::path ResolveProjectFilePath(const fs::path& project, const fs::path& p) { return ResolveIn(project, "Code", p); }

std::string QuotedPath(const fs::path& path) {
    std::string out = "\"";
    for (char c : path.string()) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}
