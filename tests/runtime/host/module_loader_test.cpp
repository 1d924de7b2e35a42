#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "runtime/host/module_loader.h"
#include "tests/runtime/host/host_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string FailureLine(const fs::path& path) { return "Failed to load user module: \"" + path.string() + "\"\n"; }

std::string Report(const fs::path& path, const std::string& reason) {
    return FailureLine(path) + "Reason: " + reason + "\n";
}

struct LoadCase {
    const char* name;
    std::string path;
    std::string reason;  // empty: nothing reported and no clean-up hook
};

class ModuleLoader : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        folder = fs::path(testing::TempDir()) / ("kx-module-loader-" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override {
        fs::remove_all(folder);
        HostFixture::TearDown();
    }
    // Loads path with table, returning (result, stderr, stdout); counts onFailure calls.
    bool Load(KXAPI_Module& module, const std::string& path, const KXAPI_HostTable* t) {
        failureHooks = 0;
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const bool ok = module.Load(path, t, [this] { ++failureHooks; });
        err = testing::internal::GetCapturedStderr();
        out = testing::internal::GetCapturedStdout();
        return ok;
    }
    int failureHooks = 0;
    std::string err, out;
    fs::path folder;  // this process's files, removed after each test
};

TEST_F(ModuleLoader, RefusedModulesAreReportedAndClosed) {
    const fs::path& dir = folder;
    std::ofstream(dir / "text.so") << "not a library";
    std::ofstream(dir / "long.so") << std::string(100, 'x');
    fs::create_directories(dir / "folder.so");

    const LoadCase cases[] = {
        {"nothing at the path", (dir / "missing.so").string(), ""},
        {"a short file", (dir / "text.so").string(), "cannot open: " + (dir / "text.so").string() + ": file too short"},
        {"not a library", (dir / "long.so").string(),
         "cannot open: " + (dir / "long.so").string() + ": invalid ELF header"},
        {"a folder", (dir / "folder.so").string(), "cannot open: " + (dir / "folder.so").string() + ": not a regular file"},
        {"no version entry", TestModule("lobby_no_version"), "missing entry: KXAPI_GetVersion"},
        {"no update entry", TestModule("no_update"), "missing entry: KXAPI_Update"},
        {"version 2", TestModule("version2"), "version 2 found, 3 expected"},
        {"initialise returns 0", TestModule("init_zero"), "KXAPI_Initialize returned 0"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        KXAPI_Module module;
        EXPECT_FALSE(Load(module, c.path, &table));
        EXPECT_EQ(err, c.reason.empty() ? "" : Report(c.path, c.reason));
        EXPECT_EQ(failureHooks, c.reason.empty() ? 0 : 1);
        EXPECT_FALSE(module.loaded);
        EXPECT_EQ(module.handle, nullptr);
        EXPECT_EQ(module.update, nullptr);
        EXPECT_EQ(module.shutdown, nullptr);
        module.Update(0.1f);
        module.Unload();
        // A refused version never reaches initialise; a refusing initialise gets no shutdown.
        EXPECT_EQ(out.find("initialise called") != std::string::npos, std::string(c.name) == "initialise returns 0");
        EXPECT_EQ(out.find("shutdown called"), std::string::npos);
    }
}

TEST_F(ModuleLoader, PathIsQuotedInTheFailureLine) {
    const fs::path dir = folder / "kx \"quoted\\dir";
    fs::create_directories(dir);
    std::ofstream(dir / "m.so") << "x";
    KXAPI_Module module;
    EXPECT_FALSE(Load(module, (dir / "m.so").string(), &table));
    EXPECT_NE(err.find("kx \\\"quoted\\\\dir/m.so\"\n"), std::string::npos) << err;
}

TEST_F(ModuleLoader, LobbyRefusesATableOfSize367) {
    KXAPI_HostTable shortTable = table;
    shortTable.size = 367;
    KXAPI_Module module;
    EXPECT_FALSE(Load(module, KX_LOBBY_MODULE, &shortTable));
    EXPECT_EQ(err, Report(KX_LOBBY_MODULE, "KXAPI_Initialize returned 0"));
    KXAPI_HostTable oldTable = table;
    oldTable.version = 2;
    EXPECT_FALSE(Load(module, KX_LOBBY_MODULE, &oldTable));
}

struct LobbyCase {
    const char* name;
    std::vector<shapeProp> scene;
    float3 position, forward;  // expected camera after one update
};

TEST_F(ModuleLoader, LobbyKeepsTheCameraAtPlayer) {
    const LobbyCase cases[] = {
        {"player turned by yaw 90", {MakeShape("Box", {5, 5, 5}), MakeShape("Player", {1, 2, 3}, {90, 0, 0})},
         {1, 2, 3}, {0, 0, 1}},
        {"first of two players", {MakeShape("Player", {-4, 0, 2}, {0, 0, 0}), MakeShape("Player", {7, 7, 7}, {90, 0, 0})},
         {-4, 0, 2}, {1, 0, 0}},
        {"no player: camera unchanged", {MakeShape("Box", {5, 5, 5})}, {0, 0, 0}, {0, 0, 1}},
    };
    for (const LobbyCase& c : cases) {
        SCOPED_TRACE(c.name);
        scene = c.scene;
        context.index.Invalidate();
        camera = CameraState{};
        KXAPI_Module module;
        ASSERT_TRUE(Load(module, KX_LOBBY_MODULE, &table));
        EXPECT_EQ(err, "");
        module.Update(0.016f);
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(camera.position[i], c.position[i], 1e-5);
            EXPECT_NEAR(camera.forward[i], c.forward[i], 1e-5);
        }
        // Moving the player moves the camera the next frame.
        if (scene.size() > 1) {
            scene[1].position = {0, 9, 0};
            scene[0].position = {0, 9, 0};
            module.Update(0.016f);
            EXPECT_NEAR(camera.position.y, 9, 1e-5);
        }
        module.Unload();
    }
}

TEST(ModulePath, StaysInsideTheCodeFolder) {
    const struct {
        const char* file;
        bool allowed;
    } cases[] = {
        {"Build/Game.so", true}, {"Game.so", true}, {"", true}, {"a..b.so", true},
        {"../Game.so", false}, {"Build/../../x.so", false}, {"/tmp/x.so", false}, {"..", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = KXAPIHost::ModulePath("/project", c.file);
        ASSERT_EQ(path.has_value(), c.allowed);
        if (path) {
            EXPECT_EQ(*path, fs::path("/project/Code") / c.file);
        }
    }
}

TEST_F(ModuleLoader, RefusedModulePathIsReportedWithoutOpening) {
    KXAPI_Module module;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(KXAPIHost::LoadUserModule(module, "/project", "../../" + std::string(KX_LOBBY_MODULE), &table));
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("Failed to load user module: \"/project/Code/../../", 0), 0u) << err;
    EXPECT_NE(err.find("\"\nReason: the module file lies outside the project's Code folder\n"), std::string::npos)
        << err;
    EXPECT_FALSE(module.loaded);
}

TEST_F(ModuleLoader, LevelWithoutModuleLoadsNothingAndSaysNothing) {
    const fs::path project = folder / "kx-no-module";
    fs::create_directories(project / "Code");  // the folder the empty name would point at
    KXAPI_Module module;
    int hooks = 0;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(KXAPIHost::LoadUserModule(module, project.string(), "", &table, [&hooks] { ++hooks; }));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(hooks, 0);
    EXPECT_FALSE(module.loaded);
    EXPECT_EQ(module.handle, nullptr);
}

}  // namespace
