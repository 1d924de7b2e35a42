/*
 * Checks how a path named by a project turns into a file path. An absolute font path comes back
 * unchanged, and a relative font is looked for in the project root first, then placed in Fonts
 * whether or not it exists there. The file resolver is checked for its Code folder. SetUp builds a
 * fresh tree under the temporary folder for each test.
 */
#include "runtime/project_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace fs = std::filesystem;

class ProjectPaths : public testing::Test {
protected:
    void SetUp() override {
        project = fs::temp_directory_path() / ("kx-paths-" + std::to_string(getpid()));
        fs::remove_all(project);
        fs::create_directories(project / "Fonts");
        fs::create_directories(project / "Code");
        // A folder with a font's name: a bare existence test would accept it, so this proves that
        // only regular files match in the root.
        fs::create_directories(project / "dir.ttf");
        std::ofstream(project / "top.ttf") << "x";
        std::ofstream(project / "Fonts" / "inner.ttf") << "x";
        std::ofstream(project / "Code" / "ui.rml") << "x";
    }
    void TearDown() override { fs::remove_all(project); }
    fs::path project;
};

TEST_F(ProjectPaths, ResolvesProjectThenSubFolderThenFallsBack) {
    const struct {
        fs::path p;
        bool font;
        fs::path expected;
    } cases[] = {
        {"/abs/font.ttf", true, "/abs/font.ttf"},
        {"top.ttf", true, project / "top.ttf"},
        {"inner.ttf", true, project / "Fonts" / "inner.ttf"},
        {"missing.ttf", true, project / "Fonts" / "missing.ttf"},
        {"dir.ttf", true, project / "Fonts" / "dir.ttf"},  // a folder is not a font file
        {"ui.rml", false, project / "Code" / "ui.rml"},
        {"inner.ttf", false, project / "Code" / "inner.ttf"},
    };
    for (const auto& c : cases) {
        const fs::path got = c.font ? ResolveProjectFontPath(project, c.p) : ResolveProjectFilePath(project, c.p);
        EXPECT_EQ(got, c.expected) << c.p;
    }
}

TEST_F(ProjectPaths, RelativeProjectGivesAbsolutePathsOnlyForFoundFiles) {
    const fs::path cwd = fs::current_path();
    // A relative project depends on the working directory, which the whole process shares, so it
    // is put back at the end.
    fs::current_path(project.parent_path());
    const fs::path relative = project.filename();
    EXPECT_EQ(ResolveProjectFontPath(relative, "top.ttf"), project / "top.ttf");
    // A path that matched nothing keeps its relative form.
    EXPECT_EQ(ResolveProjectFontPath(relative, "nothing.ttf"), relative / "Fonts" / "nothing.ttf");
    fs::current_path(cwd);
}
