// The editor's package build: user modules built with cmake from the installation's module build
// project, and the project packaged with the runtime player. The functions read no panel state;
// the editor's interface calls them as guiPackageBuild's static members.
#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "core/scene/scene.h"

class guiPackageBuild {
public:
    // --- User-module build ---------------------------------------------------------------
    // Builds the module of every level of project into moduleOutputDir and writes every level
    // into package with its module path. The level named currentLevel is the editor's: its
    // module file (currentModule), scene and settings are the arguments, not its saved file.
    // Returns a text beginning with "Сборка завершена" on success, else the first failure (a
    // failed cmake run with the first error lines of its log and the log's path on lines below).
    // Throws the missing-font error and file-system errors.
    static std::string BuildUserModule(const std::filesystem::path& project, const std::filesystem::path& package,
                                       const std::filesystem::path& moduleOutputDir, const std::string& currentLevel,
                                       const std::string& currentModule, const std::vector<shapeProp>& scene,
                                       const int& shadowMapSize, const std::vector<int32_t>& objects,
                                       const std::string& uiPath, const std::string& fontPath,
                                       const std::vector<materialProp>& materials,
                                       const std::vector<std::string>& sounds);
    // Folder of the running executable, or empty.
    static std::filesystem::path GetExecutableDirectory();
    // Copies a level's font into package/Fonts and returns the path to store ("Fonts/<file>"),
    // "" for no font. Throws std::runtime_error for a missing font or a file outside the
    // project that is not a font file.
    static std::string StageFontForPackage(const std::filesystem::path& project,
                                           const std::filesystem::path& package, const std::string& font);
    // Whether a module name can name the module file, its build tree and the cmake target
    // output: not empty, not "." or "..", no directory part and only letters, digits, UTF-8
    // sequences and a few marks.
    static bool IsValidModuleName(const std::string& name);
    // Whether a path (made absolute) can be handed to cmake and its generated build unchanged:
    // no control character, none of " # % : ; [ \ ] |, and no "$(" or "${".
    static bool IsBuildSafePath(const std::filesystem::path& path);
    // Removes the CMake cache of buildDir when it was configured from another source folder.
    // Returns whether it removed one.
    static bool ClearStaleCMakeCache(const std::filesystem::path& buildDir, const std::filesystem::path& sourceDir);
    // Runs a program found on PATH with these arguments (no shell) and waits for it. Returns its
    // exit status; 127 with a line on standard error when it could not be started, 128 + N
    // when signal N ended it.
    static int RunCommand(const std::vector<std::string>& argv);
    // Runs argv as RunCommand does, with standard input from /dev/null and standard output and
    // error appended to log after a line "$ " and the command; what the run wrote is then copied
    // to standard output. A program that cannot be started is said in the log and on standard
    // error. Throws a file-system error when the log cannot be opened.
    static int RunLogged(const std::vector<std::string>& argv, const std::filesystem::path& log);
    // The lines of a build log worth showing: the first compiler, linker and CMake errors (a CMake
    // error with its indented message lines), at most five; when there is none, the last five
    // lines the tools wrote. The project folder is cut from the front of a line, and each line is
    // made showable text of at most 200 bytes.
    static std::vector<std::string> BuildLogExcerpt(const std::string& log, const std::filesystem::path& project);
    // sentence, then the excerpt of the log file, one line each, and "Полный журнал сборки: " with
    // the log's absolute path on the last line.
    static std::string WithBuildLog(const std::string& sentence, const std::filesystem::path& log,
                                    const std::filesystem::path& project);

    // --- Project packaging --------------------------------------------------------------------
    // The whole package build of project into package; never throws.
    static std::string BuildProjectPackage(const std::filesystem::path& project, const std::filesystem::path& package,
                                           const std::filesystem::path& installRoot, const std::string& currentLevel,
                                           const std::string& currentModule, const std::vector<shapeProp>& scene,
                                           const int& shadowMapSize, const std::vector<int32_t>& objects,
                                           const std::string& uiPath, const std::string& fontPath,
                                           const std::vector<materialProp>& materials,
                                           const std::vector<std::string>& sounds);
    // Starts the package build task into pickedFolder/<project name> on a new thread, held in
    // task; a refused start leaves task alone and sets message to the build-error label, ": "
    // and the reason. The values are copied before the task starts.
    static void StartPackageBuild(std::shared_future<std::string>& task, std::string& message,
                                  const std::filesystem::path& pickedFolder, const std::string& project,
                                  const std::string& currentLevel, const std::string& currentModule,
                                  const std::vector<shapeProp>& scene, int shadowMapSize,
                                  const std::vector<int32_t>& objects, const std::string& uiPath,
                                  const std::string& fontPath, const std::vector<materialProp>& materials,
                                  const std::vector<std::string>& sounds);
    // The installation folder: KXAPI/CMakeLists.txt, backends and a runtime player; or empty.
    static std::filesystem::path FindEngineRootDirectory();
    static bool IsInstallRoot(const std::filesystem::path& folder);
    // The shader folder to package, or empty.
    static std::filesystem::path FindCompatibleShaderDirectory(const std::filesystem::path& installRoot);
    // Whether folder/shader.hlsl contains the outline entry point "PSOutline".
    static bool HasSelectionOutlineShader(const std::filesystem::path& folder);
    // Whether one path (weakly canonical) equals the other or lies inside it.
    static bool PathsOverlap(const std::filesystem::path& a, const std::filesystem::path& b);
    // Whether inner (weakly canonical) equals outer or lies inside it.
    static bool PathIsInside(const std::filesystem::path& inner, const std::filesystem::path& outer);
};
