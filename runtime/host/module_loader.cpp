#include "runtime/host/module_loader.h"

#include <dlfcn.h>

#include <iostream>

#include "runtime/project_paths.h"

namespace {

template <typename Fn>
Fn Symbol(void* handle, const char* name) {
    return reinterpret_cast<Fn>(dlsym(handle, name));
}

}  // namespace

bool KXAPI_Module::Load(const std::filesystem::path& path, const KXAPI_HostTable* table,
                        const std::function<void()>& onFailure) {
    Unload();
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::status(path, error))) return false;

    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle) {
        using VersionFn = int32_t (*)();
        const auto version = Symbol<VersionFn>(handle, "KXAPI_GetVersion");
        initialize = Symbol<KXAPI_InitializeFn>(handle, "KXAPI_Initialize");
        update = Symbol<KXAPI_UpdateFn>(handle, "KXAPI_Update");
        shutdown = Symbol<KXAPI_ShutdownFn>(handle, "KXAPI_Shutdown");
        if (version && initialize && update && shutdown && version() == static_cast<int32_t>(KXAPI_VERSION) &&
            initialize(table) != 0) {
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
    KXAPIHost::ReportModuleFailure(path);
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
    ReportModuleFailure(std::filesystem::path(project) / "Code" / moduleFile);
    return false;
}

void ReportModuleFailure(const std::filesystem::path& path) {
    std::cerr << "Failed to load user module: " + QuotedPath(path) + "\n" << std::flush;
}

}  // namespace KXAPIHost
