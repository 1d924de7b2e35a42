// Loading, calling and unloading of the level's user module.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "KXAPI/KXAPI.h"

using KXAPI_InitializeFn = int32_t (*)(const KXAPI_HostTable*);
using KXAPI_UpdateFn = void (*)(float);
using KXAPI_ShutdownFn = void (*)();

// The loaded module: library handle and the three entries kept after the version check.
struct KXAPI_Module {
    void* handle = nullptr;
    KXAPI_InitializeFn initialize = nullptr;
    KXAPI_UpdateFn update = nullptr;
    KXAPI_ShutdownFn shutdown = nullptr;
    bool loaded = false;

    KXAPI_Module() = default;
    KXAPI_Module(const KXAPI_Module&) = delete;
    KXAPI_Module& operator=(const KXAPI_Module&) = delete;
    ~KXAPI_Module() { Unload(); }

    // Opens the library at path (through OpenModuleFile: a FIFO, a device or a cut file is refused
    // before the loader sees it), checks the four entries and the version and initialises it
    // with table. Nothing at the path: false, silently. Any other failure: onFailure runs,
    // then "Failed to load user module: " with the quoted path and, on a line of its own, the
    // reason go to standard error.
    bool Load(const std::filesystem::path& path, const KXAPI_HostTable* table,
              const std::function<void()>& onFailure = {});
    // Calls the update entry of a loaded module.
    void Update(float dt) const;
    // Calls the shutdown entry of a loaded module and closes the library; again: no effect.
    void Unload();
};

namespace KXAPIHost {

// (project / "Code") / moduleFile, or nothing when moduleFile is absolute or climbs out
// with "..": a module path from a level file stays inside the project's Code folder.
std::optional<std::filesystem::path> ModulePath(const std::string& project, const std::string& moduleFile);

// Loads the level's module from ModulePath; a refused path is reported like a failed load. An empty
// module file name means the level has none: nothing is loaded or reported.
bool LoadUserModule(KXAPI_Module& module, const std::string& project, const std::string& moduleFile,
                    const KXAPI_HostTable* table, const std::function<void()>& onFailure = {});

// The two lines that report a module that could not be loaded: the path, then "Reason: " and why.
void ReportModuleFailure(const std::filesystem::path& path, const std::string& reason);

}  // namespace KXAPIHost
