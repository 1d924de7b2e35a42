// The folder the player plays: its working directory, or the folder of its own executable
// (a packaged game's player stands in its project folder).
#pragma once

#include <filesystem>
#include <string>

#include "runtime/project_load.h"

// workingDir when it holds its project settings file, else executableDir when that holds one,
// else empty.
std::filesystem::path ChooseProjectFolder(const std::filesystem::path& workingDir,
                                          const std::filesystem::path& executableDir);

// The chosen folder, made the working directory (modules open files relative to it) and returned.
// When neither folder holds a project, one line on standard error names the files looked for and
// fatal reports "Can't open project settings"; fatal does not return.
std::string EnterProjectFolder(const FatalReport& fatal);
