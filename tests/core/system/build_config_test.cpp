/*
 * Checks how the resource folder, single resource files and installed programs are found, using
 * small folder trees made for each test. A folder counts as a root if it has a regular file
 * Shaders/shader.hlsl and a folder backends, and FindResourceRoot walks upwards to the nearest
 * one. FindResourceFile and FindInstalledProgram look in the working directory first and then
 * under the given root or beside the executable. The working directory belongs to the whole
 * process, so tests that change it restore it before checking their results.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/system/build_config.h"

namespace fs = std::filesystem;

namespace {

// A fresh folder under the system temp dir (outside any source tree that might hold resources).
class ResourceTree : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "kx-resources-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // Expected paths are compared by their elements, so links in the temp folder's own path
        // are resolved first; otherwise a resolved result would differ from base.
        base = fs::canonical(pattern);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(base, ignored);
    }
    // Makes the parent folders first, because ofstream does not create them and would fail without
    // an error here.
    static void Touch(const fs::path& file) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "x";
    }
    // A complete root at dir.
    static void MakeRoot(const fs::path& dir) {
        Touch(dir / "Shaders" / "shader.hlsl");
        fs::create_directories(dir / "backends");
    }
    fs::path base;
};

TEST_F(ResourceTree, RootTestFollowsLinksAndNeedsBothParts) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; one with a
        // capture would not convert.
        void (*build)(const fs::path&);
        bool root;
    };
    const std::vector<Case> cases = {
        {"complete", [](const fs::path& d) { MakeRoot(d); }, true},
        {"shader is a link to a file",
         [](const fs::path& d) {
             Touch(d / "real.hlsl");
             fs::create_directories(d / "Shaders");
             fs::create_symlink(d / "real.hlsl", d / "Shaders" / "shader.hlsl");
             fs::create_directories(d / "backends");
         },
         true},
        {"backends is a link to a folder",
         [](const fs::path& d) {
             Touch(d / "Shaders" / "shader.hlsl");
             fs::create_directories(d / "elsewhere");
             fs::create_directory_symlink(d / "elsewhere", d / "backends");
         },
         true},
        {"backends is a file",
         [](const fs::path& d) {
             Touch(d / "Shaders" / "shader.hlsl");
             Touch(d / "backends");
         },
         false},
        {"shader is a folder",
         [](const fs::path& d) {
             // This makes shader.hlsl itself a folder, so the name exists but is not a regular
             // file.
             fs::create_directories(d / "Shaders" / "shader.hlsl");
             fs::create_directories(d / "backends");
         },
         false},
        {"dangling shader link",
         [](const fs::path& d) {
             fs::create_directories(d / "Shaders");
             // A link may be created without its target, so this one exists while following it
             // finds nothing.
             fs::create_symlink(d / "gone.hlsl", d / "Shaders" / "shader.hlsl");
             fs::create_directories(d / "backends");
         },
         false},
        {"no backends", [](const fs::path& d) { Touch(d / "Shaders" / "shader.hlsl"); }, false},
        {"only shadow shader",
         [](const fs::path& d) {
             Touch(d / "Shaders" / "shadow.hlsl");
             fs::create_directories(d / "backends");
         },
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own numbered folder, so parts left by one can't complete the root of
        // another.
        const fs::path dir = base / std::to_string(n++);
        fs::create_directories(dir);
        c.build(dir);
        EXPECT_EQ(build_config::HasRuntimeResources(dir), c.root) << c.name;
    }
    // A folder that does not exist is an ordinary false, not an exception.
    EXPECT_FALSE(build_config::HasRuntimeResources(base / "missing"));
}

TEST_F(ResourceTree, WalkFindsNearestRootUpwards) {
    // base/inst is a root; base/inst/pkg has a shader but a file named backends (not a root);
    // base/inst/pkg/game is a root of its own.
    MakeRoot(base / "inst");
    Touch(base / "inst" / "pkg" / "Shaders" / "shader.hlsl");
    Touch(base / "inst" / "pkg" / "backends");
    fs::create_directories(base / "inst" / "bin" / "deep");
    MakeRoot(base / "inst" / "pkg" / "game");
    // By its text the link's parent is base, which is no root; its target's parent is inst. The
    // link/deep case therefore finds inst only if the link is resolved before walking up.
    fs::create_directory_symlink(base / "inst" / "bin", base / "link");

    // From inst/pkg the walk passes over pkg, whose backends is a file, and ends at inst. From
    // pkg/game/Levels, which does not exist, it stops at game, the nearer root. An empty start, or
    // no root on the way up, gives an empty path; the nothing/here case thus needs the folders
    // above the temp folder not to be roots.
    const struct {
        fs::path start;
        fs::path expected;
    } cases[] = {
        {base / "inst", base / "inst"},
        {base / "inst" / "bin", base / "inst"},
        {base / "inst" / "bin" / "deep", base / "inst"},
        {base / "inst" / "bin" / "not" / "there", base / "inst"},
        {base / "inst" / "bin" / ".." / "bin" / "." / "deep", base / "inst"},
        {base / "inst" / "pkg", base / "inst"},
        {base / "inst" / "pkg" / "game" / "Levels", base / "inst" / "pkg" / "game"},
        {base / "link" / "deep", base / "inst"},
        {base / "nothing" / "here", fs::path()},
        {fs::path(), fs::path()},
    };
    for (const auto& c : cases) EXPECT_EQ(build_config::FindResourceRoot(c.start), c.expected) << c.start;
}

TEST_F(ResourceTree, RelativeStartIsResolvedAgainstWorkingDirectory) {
    MakeRoot(base / "inst");
    fs::create_directories(base / "inst" / "bin");
    const fs::path saved = fs::current_path();
    fs::current_path(base);
    const fs::path found = build_config::FindResourceRoot("inst/bin");
    const fs::path resolved = build_config::ResolveResourceDirectory("inst/bin");
    fs::current_path(saved);
    EXPECT_EQ(found, base / "inst");
    EXPECT_EQ(resolved, base / "inst");
    // An absolute result stays valid after the working directory changes, as it just has.
    EXPECT_TRUE(found.is_absolute());
}

TEST_F(ResourceTree, HintIsSearchedFirst) {
    MakeRoot(base / "game");
    // Levels is not created; the search starts there and walks up to game, so a hint need not be
    // the root itself.
    EXPECT_EQ(build_config::ResolveResourceDirectory(base / "game" / "Levels"), base / "game");
}

TEST_F(ResourceTree, ResourceFilesAreTakenFromTheWorkingDirectoryFirstThenTheRoot) {
    const fs::path font = "backends/fonts/ui.ttf";
    Touch(base / "root" / font);
    Touch(base / "package" / font);
    Touch(base / "package" / "root" / font);
    fs::create_directories(base / "folder" / font);  // a folder where the file belongs
    Touch(base / "absolute.ttf");
    // A match in the working directory comes back as the path that was passed in, a match under
    // the root comes back joined to it. If neither has a regular file, the path is returned
    // unchanged. In the last case the leading dot must be gone from the joined path, since path
    // comparison would count it as an element.
    const struct {
        const char* name;
        fs::path cwd, file, root, expected;
    } cases[] = {
        {"in the working directory", base / "package", font, base / "root", font},
        {"only under the root", base / "elsewhere", font, base / "root", base / "root" / font},
        {"a folder in the working directory", base / "folder", font, base / "root", base / "root" / font},
        {"nowhere", base / "elsewhere", font, base / "nothing", font},
        {"no root", base / "elsewhere", font, fs::path(), font},
        {"absolute", base / "elsewhere", base / "absolute.ttf", base / "root", base / "absolute.ttf"},
        {"dot path under the root", base / "elsewhere", fs::path(".") / font, base / "root", base / "root" / font},
    };
    const fs::path saved = fs::current_path();
    for (const auto& c : cases) {
        // Creates the elsewhere folder on first use and does nothing for folders that already
        // exist, as current_path needs an existing one.
        fs::create_directories(c.cwd);
        fs::current_path(c.cwd);
        const fs::path found = build_config::FindResourceFile(c.file, c.root);
        fs::current_path(saved);
        EXPECT_EQ(found, c.expected) << c.name;
    }
}

TEST_F(ResourceTree, ProgramsComeFromTheWorkingDirectoryElseBesideTheExecutable) {
    const fs::path saved = fs::current_path();
    fs::current_path(base);
    // The order matters: this lookup runs while base has no file of that name, so it falls back to
    // the executable's folder. After Touch the same name is found locally.
    const fs::path beside = build_config::FindInstalledProgram("kx_core_system_tests");
    const fs::path missing = build_config::FindInstalledProgram("no-such-program");
    Touch(base / "kx_core_system_tests");
    const fs::path local = build_config::FindInstalledProgram("kx_core_system_tests");
    fs::current_path(saved);
    EXPECT_EQ(beside, build_config::GetExecutableDirectory() / "kx_core_system_tests");
    // A program found in neither place still gets the "./" form instead of an empty path.
    EXPECT_EQ(missing, fs::path("./no-such-program"));
    EXPECT_EQ(local, fs::path("./kx_core_system_tests"));
}

TEST(BuildConfig, ExecutableDirectoryHoldsThisProgram) {
    const fs::path dir = build_config::GetExecutableDirectory();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(dir.is_absolute());
    // The literal must match the file name of the built test program; renaming that target breaks
    // this test and the lookup beside the executable above.
    EXPECT_TRUE(fs::is_regular_file(dir / "kx_core_system_tests")) << dir;
}

}  // namespace
