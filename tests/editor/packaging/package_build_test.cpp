// Pieces of the package build that need no installation: quoting, path overlap, module names,
// font staging, the stale-cache rule (with the real cmake) and the argument-vector runner.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "editor/packaging/package_build.h"

namespace fs = std::filesystem;

namespace {

class PackageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kx-package-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path Write(const fs::path& relative, const std::string& text = "data") {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
        return path;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path root;
};

TEST(PathsOverlap, ComparesWholeComponents) {
    const struct {
        const char* a;
        const char* b;
        bool overlap;
    } cases[] = {
        {"/x/a", "/x/a", true},       {"/x/a", "/x/a/b", true},     {"/x/a/b/c", "/x/a", true},
        {"/x/ab", "/x/a", false},     {"/x/a", "/x/b", false},      {"/x/a/", "/x/a", true},
        {"/x/a/./b/..", "/x/a", true}, {"/x/a/../c", "/x/a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(guiPackageBuild::PathsOverlap(c.a, c.b), c.overlap) << c.a << " " << c.b;
}

TEST(IsValidModuleName, RefusesNamesThatChangeFilesOrCommands) {
    for (const char* good : {"Game", "My Game", "Bob's", "Ünïcødé_1.2", "a-b+c"})
        EXPECT_TRUE(guiPackageBuild::IsValidModuleName(good)) << good;
    for (const char* bad : {"", ".", "..", "a/b", "/abs", "a\\b", "$(touch x)", "a;b", "a\"b", "`id`", "a#b",
                            "a%b", "a\nb", "a:b", "a|b"})
        EXPECT_FALSE(guiPackageBuild::IsValidModuleName(bad)) << bad;
}

// Every printable ASCII character, tried in a project, output and build path with the real
// cmake and the module build project: the refused ones are those with which the module did not
// build (or, for "$(" and "${", a variable reference that make or cmake expand).
TEST(IsBuildSafePath, RefusesOnlyWhatCMakeCannotCarry) {
    const std::string refused = "\"#%:;[\\]|";
    for (int ch = 0x20; ch < 0x7F; ++ch) {
        const std::string path = std::string("/work/P") + static_cast<char>(ch) + "x/Code";
        EXPECT_EQ(guiPackageBuild::IsBuildSafePath(path), refused.find(static_cast<char>(ch)) == std::string::npos)
            << path;
    }
    const struct {
        const char* path;
        bool safe;
    } cases[] = {
        {"/work/Rock & Roll!/Code", true}, {"/work/a?b*c/Code", true},  {"/work/$HOME $$ $@ $)/x", true},
        {"/work/{x} `id`/x", true},        {"/work/Ünïcødé é/x", true}, {"/work/$(touch x)/x", false},
        {"/work/${HOME}/x", false},        {"/work/a\tb/x", false},     {"/work/a\nb/x", false},
        {"/work/a$/(b/x", true},
    };
    for (const auto& c : cases) EXPECT_EQ(guiPackageBuild::IsBuildSafePath(c.path), c.safe) << c.path;
    // A relative path is judged with the working folder in front of it.
    EXPECT_TRUE(guiPackageBuild::IsBuildSafePath("Rock & Roll!"));
}

TEST_F(PackageFiles, StageFontFindsTheFontAndStoresItsPackagePath) {
    const fs::path project = root / "Game";
    Write("Game/Fonts/Title.ttf", "title");
    Write("Game/Menu.ttf", "menu");
    const fs::path outside = Write("elsewhere/Wide.otf", "wide");
    const struct {
        std::string font;
        std::string stored;
        std::string content;
    } cases[] = {
        {"Fonts/Title.ttf", "Fonts/Title.ttf", "title"},
        {"Title.ttf", "Fonts/Title.ttf", "title"},
        {"Menu.ttf", "Fonts/Menu.ttf", "menu"},
        {outside.string(), "Fonts/Wide.otf", "wide"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const fs::path package = root / "Out" / "Game";
        fs::remove_all(package);
        EXPECT_EQ(guiPackageBuild::StageFontForPackage(project, package, c.font), c.stored) << c.font;
        if (!c.stored.empty()) EXPECT_EQ(Read(package / c.stored), c.content) << c.font;
        else EXPECT_FALSE(fs::exists(package / "Fonts"));
    }
}

TEST_F(PackageFiles, StageFontCopiesNoOtherFileOfTheMachine) {
    const fs::path project = root / "Game";
    fs::create_directories(project / "Fonts");
    const fs::path secret = Write("secret.txt", "secret");
    fs::create_symlink(secret, project / "Fonts" / "Evil.ttf");
    const struct {
        std::string font;
        std::string message;
    } cases[] = {
        {"Missing.ttf", "Не найден файл шрифта: Missing.ttf"},
        {secret.string(), "Файл шрифта вне папки проекта не является шрифтом: " + secret.string()},
        {"../secret.txt", "Файл шрифта вне папки проекта не является шрифтом: ../secret.txt"},
        {"Fonts/Evil.ttf", "Файл шрифта вне папки проекта не является шрифтом: Fonts/Evil.ttf"},
        {"/etc/passwd", "Файл шрифта вне папки проекта не является шрифтом: /etc/passwd"},
    };
    const fs::path package = root / "Out" / "Game";
    for (const auto& c : cases) {
        try {
            guiPackageBuild::StageFontForPackage(project, package, c.font);
            ADD_FAILURE() << "staged " << c.font;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
    EXPECT_FALSE(fs::exists(package));
}

TEST_F(PackageFiles, CacheOfAnotherInstallationIsClearedAndTheTreeConfiguresAgain) {
    const fs::path source = KX_SOURCE_DIR "/KXAPI";
    const fs::path first = root / "first" / "KXAPI", second = root / "second" / "KXAPI";
    for (const fs::path& copy : {first, second}) {
        fs::create_directories(copy);
        for (const char* file : {"CMakeLists.txt", "KXAPIFunctions.cmake", "KXAPI.h", "version_entry.c"})
            fs::copy_file(source / file, copy / file);
    }
    Write("Game/Code/Game.c", "#include \"KXAPI.h\"\nKXAPI_EXPORT int32_t KXAPI_Initialize(const KXAPI_HostTable* t)"
                              " { return t != 0; }\nKXAPI_EXPORT void KXAPI_Update(float dt) { (void)dt; }\n"
                              "KXAPI_EXPORT void KXAPI_Shutdown(void) {}\n");
    const fs::path build = root / "Game" / "Build" / "KXAPI" / "Game";
    auto configure = [&](const fs::path& from) {
        return guiPackageBuild::RunCommand({"cmake", "-S", from.string(), "-B", build.string(),
                                            "-DKXAPI_BUILD_EXAMPLE=OFF", "-DKXAPI_BUILD_USER_MODULE=ON",
                                            "-DKXAPI_USER_SOURCE_FILE=" + (root / "Game/Code/Game.c").string(),
                                            "-DKXAPI_USER_MODULE_NAME=Game",
                                            "-DKXAPI_USER_MODULE_OUTPUT_DIR=" + (root / "out").string()});
    };
    ASSERT_EQ(configure(first), 0);
    EXPECT_FALSE(guiPackageBuild::ClearStaleCMakeCache(build, first));
    EXPECT_TRUE(fs::exists(build / "CMakeCache.txt"));
    EXPECT_NE(configure(second), 0) << "cmake refuses a tree configured from another source";
    EXPECT_TRUE(guiPackageBuild::ClearStaleCMakeCache(build, second));
    ASSERT_EQ(configure(second), 0);
    ASSERT_EQ(guiPackageBuild::RunCommand({"cmake", "--build", build.string(), "--config", "Release"}), 0);
    EXPECT_TRUE(fs::is_regular_file(root / "out" / "Game.so"));
}

TEST_F(PackageFiles, RunCommandPassesArgumentsWithoutAShell) {
    const fs::path marker = root / "ran";
    EXPECT_EQ(guiPackageBuild::RunCommand({"echo", "$(touch " + marker.string() + "); touch " + marker.string()}), 0);
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(guiPackageBuild::RunCommand({"sh", "-c", "exit 3"}), 3);
    testing::internal::CaptureStderr();
    EXPECT_EQ(guiPackageBuild::RunCommand({"kx-no-such-program", "x"}), 127);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to start kx-no-such-program: No such file or directory\n");
}

}  // namespace
