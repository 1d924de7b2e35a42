/*
 * Checks how the project folder is chosen from two candidates, the working directory and the
 * folder of the executable, using real folders on disk. A folder qualifies when it holds a
 * settings file named after itself, and the working directory wins if both do.
 */
#include "runtime/project_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;

namespace {

class ProjectFolder : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folders. Leftovers under the same name are removed before the folders are made.
        root = fs::temp_directory_path() / ("kx-project-folder-" + std::to_string(getpid()));
        fs::remove_all(root);
        for (const char* name : {"Here", "Game", "Empty", "Linked"}) fs::create_directories(root / name);
        std::ofstream(root / "Here" / "HerePS.json") << "{}";
        std::ofstream(root / "Game" / "GamePS.json") << "{}";
        std::ofstream(root / "Empty" / "PS.json") << "{}";  // named for no folder
        // The link has the right name for its folder but leads to a file in another one.
        fs::create_symlink(root / "Game" / "GamePS.json", root / "Linked" / "LinkedPS.json");
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(ProjectFolder, WorkingDirectoryFirstThenTheExecutablesFolder) {
    // An empty path means an unknown folder as input and no project found as result. "Gone" is
    // never created, so a folder that does not exist is covered too.
    const struct {
        const char* name;
        fs::path working, executable, expected;
    } cases[] = {
        {"both hold one: the working directory", root / "Here", root / "Game", root / "Here"},
        {"only the executable's folder", root / "Empty", root / "Game", root / "Game"},
        {"the executable's folder unknown", root / "Here", fs::path(), root / "Here"},
        {"working directory unknown", fs::path(), root / "Game", root / "Game"},
        {"a settings file reached through a link", root / "Empty", root / "Linked", root / "Linked"},
        {"neither", root / "Empty", root / "Empty", fs::path()},
        {"neither exists", root / "Gone", fs::path(), fs::path()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseProjectFolder(c.working, c.executable), c.expected);
    }
}

}  // namespace
