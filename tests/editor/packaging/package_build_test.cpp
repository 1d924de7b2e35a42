// Pieces of the package build that need no installation: quoting, path overlap, module names,
// font staging, the stale-cache rule (with the real cmake), the argument-vector runners and what
// a failed build shows of its log.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <stdexcept>

#include "editor/packaging/package_build.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a temporary folder of its own, so files left by one test cannot satisfy another.
// Paths passed to Write are relative to that folder, while Read takes a full path.
class PackageFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kx-package-XXXXXX").string();
        // mkdtemp creates the folder and overwrites the X characters in place, so it needs a
        // writable buffer, and pattern holds the real name only after the call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path Write(const fs::path& relative, const std::string& text = "data") {
        const fs::path path = root / relative;
        fs::create_directories(path.parent_path());
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the path is returned.
        std::ofstream(path) << text;
        return path;
    }
    static std::string Read(const fs::path& path) {
        // A file that cannot be opened reads as an empty string, so a missing file shows up as a
        // content mismatch.
        std::ifstream in(path);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    fs::path root;
};

// Equal folders overlap, and so does one inside the other, whichever is given first. "/x/ab"
// merely begins with the text "/x/a" and must not count. Dots are resolved before comparing:
// "/x/a/./b/.." is "/x/a" again, while "/x/a/../c" is "/x/c" and lies beside it.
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
    // Spaces, apostrophes and non-ASCII letters have to stay usable in names.
    for (const char* good : {"Game", "My Game", "Bob's", "Ünïcødé_1.2", "a-b+c"})
        EXPECT_TRUE(guiPackageBuild::IsValidModuleName(good)) << good;
    // Separators, "." and ".." would lead to another path, and the empty name gives no file name
    // at all. The others contain characters with a meaning to a shell, make or CMake, or a line
    // break.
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
        // The character stands in the middle of a component and is followed by "x", so "$" is
        // tried here without a bracket after it and must pass. "/" only splits the component in
        // two.
        const std::string path = std::string("/work/P") + static_cast<char>(ch) + "x/Code";
        EXPECT_EQ(guiPackageBuild::IsBuildSafePath(path), refused.find(static_cast<char>(ch)) == std::string::npos)
            << path;
    }
    // Covers what single characters cannot show. "$" is refused only directly before "(" or "{":
    // "$)" passes, and so does "a$/(b", where a slash keeps the two apart. Tab and newline lie
    // outside the range of the loop above.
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
    // A font may be given relative to the project, as a bare name found in the project's Fonts
    // folder or in the project folder itself, or as an absolute path to a font elsewhere. In each
    // case the stored path is "Fonts/" plus the file name, relative to the package. An empty name
    // stages nothing.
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
        // The first two cases both produce Fonts/Title.ttf, so without this the copy from the
        // first could pass for the second's.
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
    // The link lies inside the project and has a font's extension, but its target is neither. It
    // must be refused by what it resolves to.
    fs::create_symlink(secret, project / "Fonts" / "Evil.ttf");
    // A file that does not exist gets a message of its own. The others are refused as non-fonts
    // outside the project, and the message repeats the name as it was given, not the resolved
    // path.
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
            // Reached only if the call returns, which means that the file was accepted.
            ADD_FAILURE() << "staged " << c.font;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), c.message);
        }
    }
    // The package path is shared by all cases and never cleared, so this covers every one of them:
    // a refusal has to come before even an empty folder is made.
    EXPECT_FALSE(fs::exists(package));
}

TEST_F(PackageFiles, CacheOfAnotherInstallationIsClearedAndTheTreeConfiguresAgain) {
    const fs::path source = KX_SOURCE_DIR "/KXAPI";
    const fs::path first = root / "first" / "KXAPI", second = root / "second" / "KXAPI";
    // Two identical copies at different paths play the two installations, so only the source path
    // recorded in the cache differs between them.
    for (const fs::path& copy : {first, second}) {
        fs::create_directories(copy);
        for (const char* file : {"CMakeLists.txt", "KXAPIFunctions.cmake", "KXAPI.h", "version_entry.c"})
            fs::copy_file(source / file, copy / file);
    }
    Write("Game/Code/Game.c", "#include \"KXAPI.h\"\nKXAPI_EXPORT int32_t KXAPI_Initialize(const KXAPI_HostTable* t)"
                              " { return t != 0; }\nKXAPI_EXPORT void KXAPI_Update(float dt) { (void)dt; }\n"
                              "KXAPI_EXPORT void KXAPI_Shutdown(void) {}\n");
    // Both configurations use this one build folder; that sharing is what makes the cache stale.
    const fs::path build = root / "Game" / "Build" / "KXAPI" / "Game";
    // Configures the shared build folder from the given copy and returns cmake's exit status.
    // Everything but the source folder stays the same between calls.
    auto configure = [&](const fs::path& from) {
        return guiPackageBuild::RunCommand({"cmake", "-S", from.string(), "-B", build.string(),
                                            "-DKXAPI_BUILD_EXAMPLE=OFF", "-DKXAPI_BUILD_USER_MODULE=ON",
                                            "-DKXAPI_USER_SOURCE_FILE=" + (root / "Game/Code/Game.c").string(),
                                            "-DKXAPI_USER_MODULE_NAME=Game",
                                            "-DKXAPI_USER_MODULE_OUTPUT_DIR=" + (root / "out").string()});
    };
    ASSERT_EQ(configure(first), 0);
    // A cache that belongs to the given source must be kept, and false reports that nothing was
    // cleared.
    EXPECT_FALSE(guiPackageBuild::ClearStaleCMakeCache(build, first));
    EXPECT_TRUE(fs::exists(build / "CMakeCache.txt"));
    // Proves that the conflict is real. If cmake accepted the second source by itself, the
    // clearing checked next would show nothing.
    EXPECT_NE(configure(second), 0) << "cmake refuses a tree configured from another source";
    EXPECT_TRUE(guiPackageBuild::ClearStaleCMakeCache(build, second));
    ASSERT_EQ(configure(second), 0);
    // Building as well shows that the tree is usable after the clearing, not just configurable.
    // --config matters only to generators that hold several configurations; the others ignore it.
    ASSERT_EQ(guiPackageBuild::RunCommand({"cmake", "--build", build.string(), "--config", "Release"}), 0);
    EXPECT_TRUE(fs::is_regular_file(root / "out" / "Game.so"));
}

TEST_F(PackageFiles, RunCommandPassesArgumentsWithoutAShell) {
    const fs::path marker = root / "ran";
    // A shell would create the marker in either of two ways, by the substitution or by the command
    // after the semicolon. Passed as one argument, the whole text is merely printed.
    EXPECT_EQ(guiPackageBuild::RunCommand({"echo", "$(touch " + marker.string() + "); touch " + marker.string()}), 0);
    EXPECT_FALSE(fs::exists(marker));
    // The program's own exit status comes back unchanged.
    EXPECT_EQ(guiPackageBuild::RunCommand({"sh", "-c", "exit 3"}), 3);
    testing::internal::CaptureStderr();
    // No shell is involved, so the 127 that shells use for a command not found, and the message,
    // have to come from RunCommand itself.
    EXPECT_EQ(guiPackageBuild::RunCommand({"kx-no-such-program", "x"}), 127);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Failed to start kx-no-such-program: No such file or directory\n");
}

TEST_F(PackageFiles, RunLoggedKeepsTheOutputInTheLogAndCopiesItToStandardOutput) {
    const fs::path log = root / "module.log";
    testing::internal::CaptureStdout();
    // With empty standard input, read fails at once and "echo read" is skipped, so "read" must be
    // missing from the log. An inherited terminal could make the command wait. The semicolon lets
    // exit 4 run all the same.
    EXPECT_EQ(guiPackageBuild::RunLogged({"sh", "-c", "echo out; echo err >&2; read x && echo read; exit 4"}, log), 4);
    EXPECT_EQ(guiPackageBuild::RunLogged({"echo", "it's $(me)"}, log), 0);
    const std::string copied = testing::internal::GetCapturedStdout();
    // Each command is logged as "$ " and its arguments in single quotes, followed by its output
    // with standard error included. A quote inside an argument closes the quoting, adds an escaped
    // quote and opens it again, so it's becomes 'it'\''s'.
    const std::string expected = "$ 'sh' '-c' 'echo out; echo err >&2; read x && echo read; exit 4'\nout\nerr\n"
                                 "$ 'echo' 'it'\\''s $(me)'\nit's $(me)\n";
    EXPECT_EQ(Read(log), expected) << "appended, standard input empty";
    EXPECT_EQ(copied, expected);

    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(guiPackageBuild::RunLogged({"kx-no-such-program"}, log), 127);
    // Ends the capture started above; the text itself is not needed here.
    testing::internal::GetCapturedStdout();
    const std::string failure = "Failed to start kx-no-such-program: No such file or directory\n";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), failure);
    // A failed start leaves its command line and the reason in the log too, after the earlier
    // entries, so the log alone explains the failure.
    EXPECT_EQ(Read(log), expected + "$ 'kx-no-such-program'\n" + failure);

    // A folder cannot be opened as a log file. The call has to throw even though the command
    // itself would succeed.
    fs::create_directories(root / "folder.log");
    EXPECT_THROW(guiPackageBuild::RunLogged({"true"}, root / "folder.log"), fs::filesystem_error);
}

TEST(BuildLogExcerpt, ShowsTheFirstErrorsWithPathsInsideTheProject) {
    const fs::path project = "/data/games/Hopper";
    // Only the two lines with "error:" are expected back. The "In function" line, the quoted
    // source with its marker and make's own closing lines are left out, and
    // /data/games/Hopper/Code/Main.cpp is shortened to Code/Main.cpp.
    const std::string gcc =
        "$ 'cmake' '--build' 'x'\n"
        "[ 33%] Building CXX object CMakeFiles/kxapi_user_module.dir/data/games/Hopper/Code/Main.cpp.o\n"
        "/data/games/Hopper/Code/Main.cpp: In function \xe2\x80\x98int f()\xe2\x80\x99:\n"
        "/data/games/Hopper/Code/Main.cpp:3:10: error: \xe2\x80\x98thing\xe2\x80\x99 was not declared in this scope\n"
        "    3 |   return thing;\n"
        "      |          ^~~~~\n"
        "/data/games/Hopper/Code/Main.cpp:5:1: error: expected \xe2\x80\x98;\xe2\x80\x99 before "
        "\xe2\x80\x98}\xe2\x80\x99 token\n"
        "gmake[2]: *** [CMakeFiles/kxapi_user_module.dir/build.make:76: Main.cpp.o] Error 1\n"
        "gmake: *** [Makefile:91: all] Error 2\n";
    const std::string many = [] {
        std::string text;
        for (int i = 1; i <= 8; ++i) text += "/data/games/Hopper/Code/A.cpp:" + std::to_string(i) + ":1: error: e\n";
        return text;
    }();
    // Recognised errors come first. For a CMake error the indented message lines follow it,
    // trimmed and without the blank ones. If nothing is recognised, the last five non-empty lines
    // are used, so 1 to 7 gives 3 to 7, and lines starting with "$ " do not count. A tab becomes a
    // space, while an escape byte or an invalid byte becomes U+FFFD; the harmless rest of a colour
    // code, "[31m", stays as text.
    const struct {
        const char* name;
        std::string log;
        std::vector<std::string> expected;
    } cases[] = {
        {"gcc errors, context and make's lines left out", gcc,
         {"Code/Main.cpp:3:10: error: \xe2\x80\x98thing\xe2\x80\x99 was not declared in this scope",
          "Code/Main.cpp:5:1: error: expected \xe2\x80\x98;\xe2\x80\x99 before \xe2\x80\x98}\xe2\x80\x99 token"}},
        {"a missing header",
         "/data/games/Hopper/Code/Main.cpp:1:10: fatal error: Nope.h: No such file or directory\r\n",
         {"Code/Main.cpp:1:10: fatal error: Nope.h: No such file or directory"}},
        {"the linker",
         "/usr/bin/ld: Main.cpp.o: in function `f()':\nMain.cpp:(.text+0x5): undefined reference to `g()'\n"
         "collect2: error: ld returned 1 exit status\n",
         {"Main.cpp:(.text+0x5): undefined reference to `g()'", "collect2: error: ld returned 1 exit status"}},
        {"a file outside the project keeps its path", "/usr/include/x.h:2:3: error: bad\n",
         {"/usr/include/x.h:2:3: error: bad"}},
        {"a CMake error with its message",
         "-- Configuring\nCMake Error at CMakeLists.txt:80 (message):\n  KXAPI_USER_SOURCE_FILE does not exist:\n"
         "  /data/games/Hopper/Code/Main.cpp\n\n\n-- Configuring incomplete, errors occurred!\n",
         {"CMake Error at CMakeLists.txt:80 (message):", "KXAPI_USER_SOURCE_FILE does not exist:",
          "Code/Main.cpp"}},
        {"only the first five errors", many,
         {"Code/A.cpp:1:1: error: e", "Code/A.cpp:2:1: error: e", "Code/A.cpp:3:1: error: e",
          "Code/A.cpp:4:1: error: e", "Code/A.cpp:5:1: error: e"}},
        {"nothing recognised: the last lines, not the command lines",
         "$ 'cmake' '-S' 'x'\nFailed to start cmake: No such file or directory\n\n",
         {"Failed to start cmake: No such file or directory"}},
        {"nothing recognised, long output", "1\n2\n3\n4\n5\n6\n7\n", {"3", "4", "5", "6", "7"}},
        {"an empty log", "", {}},
        {"tabs, control bytes and broken UTF-8", "Code/x.cpp:1:1: error: a\tb\x1b[31mc\xff\n",
         {"Code/x.cpp:1:1: error: a b\xef\xbf\xbd[31mc\xef\xbf\xbd"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(guiPackageBuild::BuildLogExcerpt(c.log, project), c.expected);
    }
}

TEST(BuildLogExcerpt, CutsLongLinesOnAWholeCharacter) {
    // The prefix has 18 bytes, so with 181 letters the first two-byte character occupies bytes 199
    // and 200, counted from zero. A cut after 200 bytes would split it.
    const std::string line = "x.cpp:1:1: error: " + std::string(181, 'a') + "\xd0\x96\xd0\x96";
    const std::vector<std::string> shown = guiPackageBuild::BuildLogExcerpt(line, "/p");
    // Fatal, because shown[0] is read next. The input has no final newline, so an unfinished last
    // line must count as well.
    ASSERT_EQ(shown.size(), 1u);
    // The 199 bytes before the split character remain, and the ellipsis is added after them.
    EXPECT_EQ(shown[0], line.substr(0, 199) + "\xe2\x80\xa6");
}

TEST_F(PackageFiles, FailureTextNamesTheErrorsAndTheWholeLog) {
    const fs::path project = root / "Hopper";
    const fs::path log = Write("Hopper/Build/KXAPI/Main.log", "$ 'cmake'\n" + (project / "Code/Main.cpp").string() +
                                                                   ":3:10: error: nope\nmore\n");
    // The result is the headline, the excerpt and the path of the log, a line each. The error's
    // path is shortened to the project, but the log's is given in full so that the file can be
    // found. "more" is no error and is left out.
    EXPECT_EQ(guiPackageBuild::WithBuildLog("Сборка не удалась.", log, project),
              "Сборка не удалась.\nCode/Main.cpp:3:10: error: nope\nПолный журнал сборки: " + log.string());
    // A log that does not exist only removes the excerpt. The headline and the path still appear,
    // and nothing is thrown.
    EXPECT_EQ(guiPackageBuild::WithBuildLog("Сборка не удалась.", root / "none.log", project),
              "Сборка не удалась.\nПолный журнал сборки: " + (root / "none.log").string());
}

}  // namespace
