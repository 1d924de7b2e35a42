/*
 * Builds the user code of each level in a project with cmake and writes the packaged levels that
 * refer to the resulting modules. For each level it loads the saved data, settles the module's
 * name and source, configures, builds, checks the output and only then saves the level into the
 * package. The first failure ends the run, leaving earlier levels written. After the last level,
 * modules that no level produced are deleted from the output folder. Results come back as a
 * sentence for the user, but file system errors and font staging can throw.
 */
#include <algorithm>
#include <iostream>
#include <system_error>

#include "core/files/saveLoad.h"
#include "core/system/build_config.h"
#include "core/system/folder_walk.h"
#include "editor/packaging/file_tests.h"
#include "editor/packaging/package_build.h"

namespace fs = std::filesystem;

namespace {

using fileTests::strict::IsDirectory;
using fileTests::strict::IsRegularFile;

// The folder at or above start that holds KXAPI/CMakeLists.txt, as KXAPI; empty when none does.
fs::path FindModuleBuildProject(const fs::path& start) {
    return folderWalk::FindUpwards(start, [](const fs::path& dir) {
        return fileTests::IsRegularFile(dir / "KXAPI" / "CMakeLists.txt") ? dir / "KXAPI" : fs::path();
    });
}

// Level names: the *.json files directly inside levels, sorted by byte value.
std::vector<std::string> ListLevels(const fs::path& levels) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(levels)) {
        // The extension must match exactly, so "Arena.JSON" is skipped; "Arena.json" gives the
        // level name "Arena".
        if (!fs::is_regular_file(entry.status()) || entry.path().extension() != ".json") continue;
        names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Flushed at once, so the line appears before the long cmake run that it announces.
void Progress(const std::string& line) { std::cout << "[KXAPI] " << line << "...\n" << std::flush; }

}  // namespace

fs::path guiPackageBuild::GetExecutableDirectory() { return build_config::GetExecutableDirectory(); }

std::string guiPackageBuild::BuildUserModule(const fs::path& project, const fs::path& package,
                                             const fs::path& moduleOutputDir, const std::string& currentLevel,
                                             const std::string& currentModule,
                                             const std::vector<shapeProp>& scene, const int& shadowMapSize,
                                             const std::vector<int32_t>& objects, const std::string& uiPath,
                                             const std::string& fontPath, const std::vector<materialProp>& materials,
                                             const std::vector<std::string>& sounds) {
    const fs::path code = project / "Code";
    const fs::path levels = project / "Levels";
    const fs::path executableDir = GetExecutableDirectory();
    // These tests throw on errors other than a missing path, so a folder that cannot be examined
    // is not reported as absent.
    if (!IsDirectory(code)) return "В проекте не найдена папка Code.";
    if (!IsDirectory(levels)) return "В проекте не найдена папка Levels.";
    if (executableDir.empty()) return "Не удалось определить папку, из которой запущен KX.";

    const fs::path buildProject = FindModuleBuildProject(executableDir);
    if (buildProject.empty()) return "Не удалось найти KXAPI рядом с установленным KX.";

    const std::vector<std::string> levelNames = ListLevels(levels);
    if (levelNames.empty()) return "В проекте нет уровней для сборки.";

    // Needed even when no level has a module: the clean-up at the end iterates this folder, and
    // iterating a missing one throws.
    fs::create_directories(moduleOutputDir);

    // One object serves all loads and saves, so failed and message are read right after each call.
    saveLoad status;
    std::vector<std::string> built;
    for (const std::string& level : levelNames) {
        std::vector<shapeProp> levelScene;
        std::string savedAbi, levelUiPath, levelFont;
        int32_t levelShadowMap = 1024;
        std::vector<int32_t> levelObjects;
        // Loading works on copies, so the lists of one level do not carry over into the next and
        // the editor's own stay as they are.
        std::vector<materialProp> levelMaterials = materials;
        std::vector<std::string> levelSounds = sounds;
        status.loadLevel(levelScene, project.string(), level, savedAbi, levelShadowMap, levelObjects, levelUiPath,
                         levelFont, levelMaterials, levelSounds);
        if (status.failed) return "Не удалось загрузить уровень " + level + ": " + status.message;
        // The open level is packaged as the editor holds it: its module is the editor's choice too.
        const bool current = level == currentLevel;
        // For the open level the editor's choice wins over the saved one, even when it is empty.
        const std::string& abi = current ? currentModule : savedAbi;

        // The module is named by the stem alone: a folder part ("Build/Main.so", as packaged
        // levels name their module) does not take part.
        std::string module = fs::path(abi).stem().string();
        if (module.empty()) module = level;
        // The name becomes a file name, a build folder and a cmake value: nothing may change it.
        if (!IsValidModuleName(module))
            return "Недопустимое имя модуля для уровня " + level + ": " + (abi.empty() ? module : abi);

        // The level as packaged, naming its built module (or none).
        const auto writeLevel = [&](const std::string& packagedAbi) {
            // The font is staged first because the saved level stores its path inside the package.
            // For the open level the scene, objects, interface and font all come from the editor's
            // state rather than from the level file.
            const std::string stagedFont = StageFontForPackage(project, package, current ? fontPath : levelFont);
            if (current)
                status.saveLevel(scene, package.string(), level, packagedAbi, shadowMapSize, objects, uiPath,
                                 stagedFont, materials, sounds);
            else
                status.saveLevel(levelScene, package.string(), level, packagedAbi, levelShadowMap, levelObjects,
                                 levelUiPath, stagedFont, levelMaterials, levelSounds);
            return !status.failed;
        };

        fs::path source = code / (module + ".cpp");
        // Falls back to Main.cpp only when the level names no module. The module keeps its name:
        // level "Arena" without Arena.cpp is compiled from Main.cpp into Arena.so.
        if (!IsRegularFile(source) && abi.empty()) source = code / "Main.cpp";
        if (!IsRegularFile(source) && abi.empty()) {
            // A level that names no module and has no source plays without one.
            if (!writeLevel("")) return "Не удалось записать собранный уровень " + level + ": " + status.message;
            // Such a level is written and still counted in the final sentence, but adds nothing to
            // built.
            continue;
        }
        // A level that names its module must have the matching source; Main.cpp does not stand in
        // for it.
        if (!IsRegularFile(source)) return "Для уровня " + level + " не найден исходник модуля: " + source.string();

        // One build folder per module name, so cmake can reuse its earlier results and levels
        // sharing a module share the folder.
        const fs::path buildDir = project / "Build" / "KXAPI" / module;
        // Checked before the first folder or log is created, since these paths go into cmake's
        // arguments and the build files it writes.
        for (const fs::path& path : {buildProject, buildDir, code, source, moduleOutputDir}) {
            if (!IsBuildSafePath(path)) return "Путь содержит символы, недопустимые для CMake: " + path.string();
        }
        fs::create_directories(buildDir);
        // cmake refuses a build folder whose cache was made for another source folder, as happens
        // when KXAPI is found in a different place than before.
        ClearStaleCMakeCache(buildDir, buildProject);
        // Both cmake runs of this level write here; the Build Message shows its first errors.
        const fs::path log = project / "Build" / "KXAPI" / (module + ".log");
        // Drops the log of the previous build, so its errors cannot show up in this one's message.
        fs::remove(log);

        Progress("Configuring " + level);
        // The -D values are given on each run because they replace those in a kept cache, which
        // may come from another level using the same module.
        const int configured = RunLogged({"cmake", "-S", buildProject.string(), "-B", buildDir.string(),
                                           "-DKXAPI_BUILD_EXAMPLE=OFF", "-DKXAPI_BUILD_USER_MODULE=ON",
                                           "-DKXAPI_USER_CODE_DIR=" + code.string(),
                                           "-DKXAPI_USER_SOURCE_FILE=" + source.string(),
                                           "-DKXAPI_USER_MODULE_NAME=" + module,
                                           "-DKXAPI_USER_MODULE_OUTPUT_DIR=" + moduleOutputDir.string()},
                                          log);
        if (configured != 0)
            return WithBuildLog("CMake configure завершился с ошибкой для уровня " + level + ".", log, project);

        Progress("Building " + level);
        // --config matters to generators that hold several configurations in one build folder; the
        // others ignore it.
        if (RunLogged({"cmake", "--build", buildDir.string(), "--config", "Release"}, log) != 0)
            return WithBuildLog("Сборка пользовательского кода уровня " + level + " завершилась с ошибкой.", log,
                                project);

        const std::string moduleFile = module + ".so";
        const fs::path builtModule = moduleOutputDir / moduleFile;
        // An exit status of 0 does not prove that the module landed where the packaged level will
        // name it.
        if (!IsRegularFile(builtModule))
            return WithBuildLog("Сборка прошла, но модуль не найден: " + builtModule.string(), log, project);
        built.push_back(moduleFile);
        // Relative to the package and with a forward slash, for example "Build/Arena.so". Loading
        // such a level again takes the stem "Arena", so the name survives repeated packaging.
        const std::string packagedAbi = "Build/" + moduleFile;

        if (!writeLevel(packagedAbi)) return "Не удалось записать собранный уровень " + level + ": " + status.message;
    }

    // Modules no level builds any more leave the output folder.
    for (const fs::directory_entry& entry : fs::directory_iterator(moduleOutputDir)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".so" && path.extension() != ".dll")) continue;
        // built holds only ".so" names, so a ".dll" found here does not match and is removed.
        // Files with other extensions and subfolders are left alone.
        if (std::find(built.begin(), built.end(), path.filename().string()) == built.end()) fs::remove(path);
    }
    return "Сборка завершена для " + std::to_string(levelNames.size()) + " уровней.";
}
