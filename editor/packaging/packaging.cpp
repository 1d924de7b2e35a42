/*
 * Assembles a complete package of a project in a temporary sibling folder and swaps it into place
 * by renaming. BuildProjectPackage runs the sequence: check the paths, open a StagingFolder, copy
 * documents, assets, shaders, backends and the player into it, build the modules there, then
 * Commit. Until Commit the existing package is only read, so an early return or an exception
 * discards just the staging folder. StartPackageBuild runs that sequence on its own thread and
 * hands the resulting text back through a shared future.
 */
#include <sys/stat.h>

#include <cerrno>
#include <random>
#include <stdexcept>
#include <system_error>

#include "core/system/error_handler.h"
#include "editor/languages.h"
#include "editor/packaging/file_tests.h"
#include "editor/packaging/package_build.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kBuildErrorLabel = 96;

// Uses at(), so a language table with fewer than 97 entries throws std::out_of_range instead of
// being read past its end.
std::string BuildErrorLabel() { return l.active.at(kBuildErrorLabel); }

using fileTests::strict::IsDirectory;
using fileTests::strict::IsRegularFile;

// A recursive copy that replaces files of the same name and keeps the others of to.
void TreeCopy(const fs::path& from, const fs::path& to) {
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// A new empty folder beside target, named after it: the package is assembled there and moved
// into place only when complete, so a failed build leaves the previous package whole. It is
// made like any folder of the user's (mode 0777 less the umask), as the package it becomes.
fs::path MakeSiblingFolder(const fs::path& target, const char* purpose) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // Both bounds are inclusive. The array holds 62 characters and a terminating NUL, so sizeof is
    // 63 and the last usable index is 61.
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    // For target /out/Game and purpose ".build" the prefix is /out/.Game.build- and six random
    // characters follow. Sharing the target's parent lets Commit rename within one directory
    // instead of copying.
    const std::string prefix =
        (target.parent_path() / std::string(".").append(target.filename().string()).append(purpose).append("-")).string();
    for (int attempt = 0;; ++attempt) {
        std::string path = prefix;
        for (int i = 0; i < 6; ++i) path += kLetters[pick(random)];
        if (mkdir(path.c_str(), 0777) == 0) return path;
        // Only a name collision is worth another try; other errors end the loop at once. Attempts
        // count from 0, so the hundredth collision throws as well.
        if (errno != EEXIST || attempt == 99)
            throw fs::filesystem_error("cannot create a working folder", path,
                                       std::error_code(errno, std::generic_category()));
    }
}

// Owns the staging folder from construction until Commit. The folder starts as a copy of the
// package when there is one, and the destructor deletes it unless Commit has renamed it into
// place. Copying is disabled because two owners would delete the same folder.
class StagingFolder {
public:
    explicit StagingFolder(const fs::path& package) : package_(package), dir_(MakeSiblingFolder(package, ".build")) {
        // symlink_status looks at the link itself, so a dangling link at the package path also
        // counts as existing and goes through the folder test.
        if (fs::exists(fs::symlink_status(package))) {
            if (!IsDirectory(package))
                throw fs::filesystem_error("cannot replace", package, std::make_error_code(std::errc::not_a_directory));
            // Start from the previous package: files the project no longer has stay, as in place.
            fs::copy(package, dir_,
                     fs::copy_options::recursive | fs::copy_options::copy_symlinks | fs::copy_options::overwrite_existing);
        }
    }
    ~StagingFolder() {
        std::error_code ignored;
        // An empty dir_ means Commit succeeded and nothing is left to delete. The error_code
        // overload keeps a failed removal from throwing out of a destructor, which may run during
        // unwinding.
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    const fs::path& dir() const { return dir_; }

    // Puts the assembled folder in the package's place.
    void Commit() {
        // Stays empty when there is no earlier package; the rollback and the final removal below
        // both test it.
        fs::path old;
        if (fs::exists(fs::symlink_status(package_))) {
            old = MakeSiblingFolder(package_, ".old");
            // The fresh .old folder is empty, which lets rename put a directory over it.
            fs::rename(package_, old);
        }
        std::error_code error;
        // Takes an error code instead of throwing, so that the old package can be renamed back
        // before the failure is reported.
        fs::rename(dir_, package_, error);
        if (error) {
            std::error_code ignored;
            if (!old.empty()) fs::rename(old, package_, ignored);
            throw fs::filesystem_error("cannot move the package into place", dir_, package_, error);
        }
        dir_.clear();
        if (!old.empty()) fs::remove_all(old);
    }

private:
    fs::path package_;
    fs::path dir_;
};

// Copies P/N to K/N when it is a folder; a missing optional folder is skipped.
void CopyProjectFolder(const fs::path& project, const fs::path& package, const char* name, bool optional) {
    const fs::path from = project / name;
    if (IsDirectory(from)) {
        TreeCopy(from, package / name);
        return;
    }
    // Only true absence is forgiven: an optional name that exists but is not a folder still ends
    // in the exception.
    if (optional && !fs::exists(fs::symlink_status(from))) return;
    throw std::runtime_error("В проекте не найдена папка: " + from.string());
}

// The package's Code folder: earlier modules stay, documents are those of the project now.
void StageDocuments(const fs::path& project, const fs::path& package) {
    const fs::path from = project / "Code";
    const fs::path to = package / "Code";
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(to)) {
        const fs::path extension = entry.path().extension();
        // The staging folder began as a copy of the last package, so documents deleted from the
        // project would linger here. Module libraries are spared: Code/Build/a.so stays, while
        // Code/ui/old.rml goes and returns only if the project still has it.
        if (entry.is_regular_file() && extension != ".so" && extension != ".dll") fs::remove(entry.path());
    }
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".rml") continue;
        // A link to a file outside the project is not the project's document.
        if (!guiPackageBuild::PathIsInside(entry.path(), project)) continue;
        // Subfolders are preserved: Code/ui/menu.rml in the project becomes Code/ui/menu.rml in
        // the package.
        const fs::path target = to / fs::relative(entry.path(), from);
        fs::create_directories(target.parent_path());
        fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
    }
}

}  // namespace

std::string guiPackageBuild::BuildProjectPackage(const fs::path& project, const fs::path& package,
                                                 const fs::path& installRoot, const std::string& currentLevel,
                                                 const std::string& currentModule,
                                                 const std::vector<shapeProp>& scene, const int& shadowMapSize,
                                                 const std::vector<int32_t>& objects, const std::string& uiPath,
                                                 const std::string& fontPath,
                                                 const std::vector<materialProp>& materials,
                                                 const std::vector<std::string>& sounds) {
    try {
        // A path ending in a slash, such as /p/Game/, has an empty filename and is refused here.
        // The name is also used for the two JSON files and the packaged player.
        const std::string name = project.filename().string();
        if (name.empty()) return "Не удалось определить имя проекта.";
        if (PathsOverlap(project, package))
            return "Папка сборки не должна находиться внутри папки проекта или совпадать с ней.";
        // Must precede the staging folder, since mkdir creates a single level. A bare relative
        // package such as "Game" has an empty parent, for which "." stands in.
        fs::create_directories(package.parent_path().empty() ? fs::path(".") : package.parent_path());
        if (!IsDirectory(project / "Code")) return "В проекте не найдена папка Code.";

        StagingFolder staging(package);
        const fs::path& K = staging.dir();
        StageDocuments(project, K);
        CopyProjectFolder(project, K, "Textures", false);
        CopyProjectFolder(project, K, "Levels", false);
        CopyProjectFolder(project, K, "Fonts", true);

        const fs::path shaders = FindCompatibleShaderDirectory(installRoot);
        if (shaders.empty()) throw std::runtime_error("Не найден Shaders/shader.hlsl с точкой входа PSOutline.");
        // Both places matter: a source overlapping the staging folder could be copied into itself,
        // and one inside the package would be moved away by Commit.
        if (PathsOverlap(shaders, package / "Shaders") || PathsOverlap(shaders, K / "Shaders"))
            throw std::runtime_error("Папка результата пересекается с ресурсами Shaders.");
        TreeCopy(shaders, K / "Shaders");

        const fs::path backends = installRoot / "backends";
        if (!IsDirectory(backends)) throw std::runtime_error("В пакете KX не найдена папка: " + backends.string());
        if (PathsOverlap(backends, package / "backends") || PathsOverlap(backends, K / "backends"))
            throw std::runtime_error("Папка результата пересекается с ресурсами KX: " + backends.string());
        TreeCopy(backends, K / "backends");

        // A project named Game needs GamePS.json and GameOInit.json.
        for (const char* suffix : {"PS.json", "OInit.json"}) {
            const fs::path file = project / (name + suffix);
            if (!IsRegularFile(file)) throw std::runtime_error("Не найден файл проекта: " + file.string());
            fs::copy_file(file, K / file.filename(), fs::copy_options::overwrite_existing);
        }

        const fs::path executableDir = GetExecutableDirectory();
        fs::path player = executableDir / "KX_Sim";
        if (!IsRegularFile(player)) player = executableDir / "KX_Sim_Test";
        // With an empty executableDir the player path would be relative to the working directory,
        // so that case is refused even if a file is found there.
        if (executableDir.empty() || !IsRegularFile(player))
            throw std::runtime_error("Не найден исполняемый файл KX_Sim рядом с приложением.");
        fs::copy_file(player, K / name, fs::copy_options::overwrite_existing);
        // The player's mode is applied explicitly, so it also holds when the copy replaced a file
        // from the previous package.
        fs::permissions(K / name, fs::status(player).permissions());

        const std::string modules = BuildUserModule(project, K, K / "Code" / "Build", currentLevel, currentModule,
                                                    scene, shadowMapSize, objects, uiPath, fontPath, materials,
                                                    sounds);
        // BuildUserModule reports failure by its text, so success is recognised by the prefix at
        // position 0. Its other texts are returned as they are, and leaving the scope drops the
        // staging folder.
        if (modules.rfind("Сборка завершена", 0) != 0) return modules;
        staging.Commit();
        return "Сборка завершена: " + package.string();
    } catch (const fs::filesystem_error& error) {
        // filesystem_error derives from std::exception, so its handler has to come first to be
        // reached.
        return std::string("Build files error: ") + error.what();
    } catch (const std::exception& error) {
        return BuildErrorLabel() + ": " + error.what();
    }
}

void guiPackageBuild::StartPackageBuild(std::shared_future<std::string>& task, std::string& message,
                                        const fs::path& pickedFolder, const std::string& project,
                                        const std::string& currentLevel, const std::string& currentModule,
                                        const std::vector<shapeProp>& scene, int shadowMapSize,
                                        const std::vector<int32_t>& objects,
                                        const std::string& uiPath, const std::string& fontPath,
                                        const std::vector<materialProp>& materials,
                                        const std::vector<std::string>& sounds) {
    const fs::path root = FindEngineRootDirectory();
    if (root.empty()) {
        message = BuildErrorLabel() + ": " + "Не удалось найти установленный пакет KX.";
        return;
    }
    const fs::path projectPath(project);
    // Picking /out for project /p/Game gives the package /out/Game.
    const fs::path package = pickedFolder / projectPath.filename();
    // A shared_future stays valid after its result has been read, so the owner must reset task to
    // an empty future before another build can start.
    if (task.valid()) {
        message = BuildErrorLabel() + ": " + "Сборка уже выполняется.";
        return;
    }
    try {
        // launch::async rules out deferred execution, which would run the build inside the
        // caller's first wait. The lambda captures by value because it outlives this call and its
        // reference parameters.
        task = std::async(std::launch::async,
                          [projectPath, package, root, currentLevel, currentModule, scene, shadowMapSize, objects,
                           uiPath, fontPath, materials, sounds] {
                              const CrashSignalStack signalStack;
                              return BuildProjectPackage(projectPath, package, root, currentLevel, currentModule,
                                                         scene, shadowMapSize, objects, uiPath, fontPath, materials,
                                                         sounds);
                          })
                   .share();
    } catch (const std::exception& error) {
        message = BuildErrorLabel() + ": " + error.what();
    }
}
