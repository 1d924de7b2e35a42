#include "runtime/host/module_loader.h"

#include <dlfcn.h>

#include <initializer_list>
#include <iostream>
#include <utility>

#include "runtime/host/module_file.h"
#include "runtime/project_paths.h"

namespace {

template <typename Fn>
Fn Symbol(void* handle, const char* name) {
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

// "missing entry: " and the names of the entries not found, or empty when all are there.
std::string MissingEntries(std::initializer_list<std::pair<const char*, bool>> entries) {
    std::string names;
    for (const auto& [name, found] : entries) {
        if (found) continue;
        if (!names.empty()) names += ", ";
        names += name;
    }
    return names.empty() ? names : "missing entry: " + names;
}

}  // namespace

bool KXAPI_Module::Load(const std::filesystem::path& path, const KXAPI_HostTable* table,
                        const std::function<void()>& onFailure) {
    Unload();
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::status(path, error))) return false;

    std::string reason;
    handle = KXAPIHost::OpenModuleFile(path, reason);
    if (handle) {
        using VersionFn = int32_t (*)();
        const auto version = Symbol<VersionFn>(handle, "KXAPI_GetVersion");
        initialize = Symbol<KXAPI_InitializeFn>(handle, "KXAPI_Initialize");
        update = Symbol<KXAPI_UpdateFn>(handle, "KXAPI_Update");
        shutdown = Symbol<KXAPI_ShutdownFn>(handle, "KXAPI_Shutdown");
        reason = MissingEntries({{"KXAPI_GetVersion", version != nullptr},
                                 {"KXAPI_Initialize", initialize != nullptr},
                                 {"KXAPI_Update", update != nullptr},
                                 {"KXAPI_Shutdown", shutdown != nullptr}});
        if (reason.empty()) {
            const int32_t found = version();
            if (found != static_cast<int32_t>(KXAPI_VERSION))
                reason = "version " + std::to_string(found) + " found, " + std::to_string(KXAPI_VERSION) +
                         " expected";
            else if (initialize(table) == 0)
                reason = "KXAPI_Initialize returned 0";
        }
        if (reason.empty()) {
            loaded = true;
            return true;
        }
        initialize = nullptr;
        update = nullptr;
        shutdown = nullptr;
        dlclose(handle);
        handle = nullptr;
    }
    if (onFailure) onFailure();
    KXAPIHost::ReportModuleFailure(path, reason);
    return false;
}

void KXAPI_Module::Update(float dt) const {
    if (loaded && update) update(dt);
}

void KXAPI_Module::Unload() {
    if (loaded && shutdown) shutdown();
    loaded = false;
    initialize = nullptr;
    update = nullptr;
    shutdown = nullptr;
    if (handle) dlclose(handle);
    handle = nullptr;
}

namespace KXAPIHost {

std::optional<std::filesystem::path> ModulePath(const std::string& project, const std::string& moduleFile) {
    const std::filesystem::path file(moduleFile);
    if (file.has_root_path()) return std::nullopt;
    for (const auto& part : file)
        if (part == "..") return std::nullopt;
    return std::filesystem::path(project) / "Code" / file;
}

bool LoadUserModule(KXAPI_Module& module, const std::string& project, const std::string& moduleFile,
                    const KXAPI_HostTable* table, const std::function<void()>& onFailure) {
    // A level that names no module runs without one.
    if (moduleFile.empty()) {
        module.Unload();
        return false;
    }
    if (const auto path = ModulePath(project, moduleFile)) return module.Load(*path, table, onFailure);
    module.Unload();
    if (onFailure) onFailure();
    ReportModuleFailure(std::filesystem::path(project) / "Code" / moduleFile,
                        "the module file lies outside the project's Code folder");
    return false;
}

void ReportModuleFailure(const std::filesystem::path& path, const std::string& reason) {
    std::cerr << "Failed to load user module: " + QuotedPath(path) + "\nReason: " + reason + "\n" << std::flush;
}

}  // namespace KXAPIHost
