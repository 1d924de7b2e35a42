/*
 * Checks that ProjectFolder reduces the many spellings of a folder argument to one path that ends
 * in the folder's own name. The second test hands that result to the saveLoad path helpers, which
 * put the folder name in front of their file suffixes, so a slash or dot left at the end would
 * spoil the file name. Expectations for dot arguments are built from the working directory.
 */
#include "editor/startup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/files/saveLoad.h"

namespace fs = std::filesystem;

namespace {

TEST(ProjectFolder, EveryFormNamesTheFolderByItsOwnName) {
    const fs::path cwd = fs::current_path();
    const struct {
        const char* argument;
        fs::path expected;
    } cases[] = {
        {"Hopper", "Hopper"},
        {"Hopper/", "Hopper"},
        {"Hopper//", "Hopper"},
        {"./Hopper", "Hopper"},
        {"Hopper/.", "Hopper"},
        {"games/../Hopper/", "Hopper"},
        {"../Hopper", "../Hopper"},
        {"/data/games/Hopper", "/data/games/Hopper"},
        {"/data/games/Hopper/", "/data/games/Hopper"},
        {"/data/games/./Hopper/.", "/data/games/Hopper"},
        {".", cwd},
        {"./", cwd},
        {"Hopper/..", cwd},
        {"..", cwd.parent_path()},
        {"/data/games/Hopper/..", "/data/games"},
        {"/", "/"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        // Compared as text, so a leftover trailing slash counts as a difference.
        EXPECT_EQ(editorStartup::ProjectFolder(c.argument), c.expected.string());
    }
}

TEST(ProjectFolder, ProjectFilesTakeTheFoldersName) {
    for (const char* argument : {"Hopper/", "./Hopper", "Hopper/."}) {
        SCOPED_TRACE(argument);
        const std::string folder = editorStartup::ProjectFolder(argument);
        EXPECT_EQ(saveLoad::projectSettingsPath(folder), fs::path("Hopper/HopperPS.json"));
        EXPECT_EQ(saveLoad::objectInitPath(folder), fs::path("Hopper/HopperOInit.json"));
    }
    // The name comes from the working directory: in /tmp/demo the file is /tmp/demo/demoPS.json.
    const fs::path here = fs::current_path();
    EXPECT_EQ(saveLoad::projectSettingsPath(editorStartup::ProjectFolder(".")),
              here / (here.filename().string() + "PS.json"));
}

}  // namespace
