// What the script editor counts as unsaved text, and that leaving with it waits for the answer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ide/kxidegui.h"

namespace {

namespace fs = std::filesystem;

class UnsavedTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kx-unsaved-text-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(UnsavedTextTest, TheTextAsReadOrSavedIsNotUnsaved) {
    const fs::path file = dir / "tabs.cpp";
    std::ofstream(file) << "\tint x;\n";
    kxidegui editor;
    EXPECT_FALSE(editor.HasUnsavedText());  // the template, never edited
    editor.LoadFile(file.string());
    EXPECT_FALSE(editor.HasUnsavedText());
    editor.text = "  int x;\n";  // the field's own turn of the tab: no edit
    EXPECT_FALSE(editor.HasUnsavedText());
    editor.text += "int y;\n";
    EXPECT_TRUE(editor.HasUnsavedText());
    ASSERT_TRUE(editor.SaveFile());
    EXPECT_FALSE(editor.HasUnsavedText());

    editor.LoadFile((dir / "new.cpp").string());  // missing: an empty text to start from
    EXPECT_TRUE(editor.text.empty());
    EXPECT_FALSE(editor.HasUnsavedText());
}

TEST_F(UnsavedTextTest, LeavingWithUnsavedTextWaitsAndAFailedSaveKeepsIt) {
    kxidegui editor;
    editor.LoadFile((dir / "no such folder" / "a.cpp").string());
    editor.RequestExit();
    EXPECT_FALSE(editor.running);  // nothing typed: it ends at once

    editor.running = true;
    editor.text = "typed";
    editor.RequestExit();
    EXPECT_TRUE(editor.running);  // the question comes first
    EXPECT_FALSE(editor.SaveFile());
    EXPECT_TRUE(editor.HasUnsavedText());
    EXPECT_TRUE(editor.running);
}

}  // namespace
