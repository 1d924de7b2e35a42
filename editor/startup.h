// Steps of the editor's start-up that do not touch the window: the command line and the
// project opened or started by it.
#pragma once

#include <string>
#include <vector>

#include "core/scene/scene.h"

namespace editorStartup {

enum class Mode { Invalid, Open, New };

// Written to standard error, before the fatal box, when the command line is invalid.
inline constexpr const char* kUsage = "usage: KX_Editor <project folder> Open|New";

// "Open" or "New" as the third argument, compared exactly; Invalid for anything else or fewer arguments.
Mode ParseMode(int argc, char** argv);

// The project folder as the editor uses it: the command line's path without "." parts and
// without a trailing separator, so that its last component is the folder's own name ("Hopper/"
// and "./Hopper" give "Hopper"). A path whose last component would still be empty, "." or ".."
// (".", "..", "a/..") is made absolute. Relative paths otherwise stay relative.
std::string ProjectFolder(const std::string& argument);

// Reads the project's object-init file, its start level's name and that level. Returns the exit
// status for a failure (-1) after writing its line to standard error and showing it in a box, or 0.
int OpenProject(const std::string& project, std::vector<shapeProp>& scene, std::vector<materialProp>& materials,
                std::vector<std::string>& soundFiles);

// An empty project in memory: no level name, zero counters, the Default material and the nine
// built-in templates. Nothing is read or written.
void NewProject(const std::string& project, std::vector<shapeProp>& scene, std::vector<materialProp>& materials,
                std::vector<std::string>& soundFiles);

}  // namespace editorStartup
