// Font faces of the game UI come only from regular font files within the size limit; anything
// else is refused at once, never waited on or read without end.
#include <gtest/gtest.h>

#include <chrono>

#include "core/files/file_read.h"
#include "tests/harness/unusable_files.h"
#include "ui/font_engine.h"
#include "ui_fixture.h"

namespace {

TEST(FontFiles, OnlyRegularFontFilesGiveAFace) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kx-ui-font-files-" + std::to_string(getpid()));
    ui::FontEngine fonts;
    ASSERT_TRUE(fonts.Initialise());
    for (const unusable::File& file : unusable::Make(dir, uitest::kFont, fileLimits::kFont)) {
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = fonts.LoadFace(file.path.string(), false, ui::FontWeight::Auto, 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << file.kind;
        if (file.kind != "cut") {
            EXPECT_FALSE(loaded) << file.kind;
            continue;
        }
        // Half a font still holds its tables; its glyphs past the cut are read as missing.
        if (loaded) {
            const auto font = fonts.CreateFont("lato", 16, 400, false, 0, nullptr);
            EXPECT_GE(fonts.TextWidth(font, "Cut glyphs \xE2\x80\x94 \xC3\xA5\xC3\xB6 ~"), 0);
            fonts.Shutdown();
            ASSERT_TRUE(fonts.Initialise());
        }
    }
    EXPECT_TRUE(fonts.DefaultFamily().empty());
    EXPECT_TRUE(fonts.LoadFace(uitest::kFont, false, ui::FontWeight::Auto, 0));
    EXPECT_EQ(fonts.DefaultFamily(), "lato");
    fonts.Shutdown();
    std::filesystem::remove_all(dir);
}

}  // namespace
