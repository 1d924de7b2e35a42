/*
 * Finds the folder that holds the project settings file and makes it the working directory, so
 * that later relative paths resolve inside the project. ChooseProjectFolder only looks;
 * EnterProjectFolder changes the process state and reports failures through fatal.
 */
#include "runtime/project_folder.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <system_error>
#include <vector>

#include "core/files/saveLoad.h"
#include "core/system/build_config.h"
#include "runtime/project_paths.h"

namespace fs = std::filesystem;

namespace {

bool HoldsProject(const fs::path& folder) {
    // The error code overload keeps an unreadable path from throwing; such a path counts as
    // holding no project.
    std::error_code error;
    return !folder.empty() && fs::exists(fs::status(saveLoad::projectSettingsPath(folder.string()), error));
}

}  // namespace

fs::path ChooseProjectFolder(const fs::path& workingDir, const fs::path& executableDir) {
    if (HoldsProject(workingDir)) return workingDir;
    if (HoldsProject(executableDir)) return executableDir;
    return {};
}

std::string EnterProjectFolder(const FatalReport& fatal) {
    std::error_code error;
    const fs::path workingDir = fs::current_path(error);
    const fs::path executableDir = build_config::GetExecutableDirectory();
    const fs::path folder = ChooseProjectFolder(workingDir, executableDir);
    if (folder.empty()) {
        std::vector<fs::path> folders;
        if (!workingDir.empty()) folders.push_back(workingDir);
        // When both folders are the same, the message names the file once.
        if (!executableDir.empty() && executableDir != workingDir) folders.push_back(executableDir);
        std::string lookedFor;
        for (const fs::path& dir : folders)
            lookedFor += (lookedFor.empty() ? "" : ", ") + QuotedPath(saveLoad::projectSettingsPath(dir.string()));
        std::cerr << "No project settings file found; looked for " << lookedFor << std::endl;
        fatal("Project Settings Read", "Can't open project settings");
        return workingDir.string();
    }
    // Skipped when the process already stands there. The directory applies to the whole process,
    // so this belongs before other relative file access.
    if (folder != workingDir && chdir(folder.c_str()) != 0) {
        fatal("Initialization Error",
              "Can't enter the project folder " + folder.string() + ": " + std::strerror(errno));
        return workingDir.string();
    }
    return folder.string();
}
