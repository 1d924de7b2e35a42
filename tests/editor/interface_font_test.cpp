// The editor's interface font holds the glyphs of the package build's Russian messages.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "core/render/imgui_font.h"
#include "core/render/interface_glyphs.h"
#include "tests/harness/unusable_files.h"

namespace {

std::string InterfaceFont() {
    const char* bin = std::getenv("KX_BIN");
    return std::string(bin ? bin : ".") + "/backends/imgui-master/misc/fonts/unifont-16.0.04.ttf";
}

// The characters of text (UTF-8) that the first font of a fresh atlas built with ranges lacks.
std::u32string Missing(const std::string& text, const ImWchar* ranges) {
    ImGui::CreateContext();
    std::u32string missing;
    if (!AddImGuiFontFromFile(InterfaceFont().c_str(), 16.0f, ranges)) {
        missing = U"(font not loaded)";
    } else {
        const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
        for (const char* p = text.c_str(); *p;) {
            unsigned int ch = 0;
            p += ImTextCharFromUtf8(&ch, p, nullptr);
            if (!font->FindGlyphNoFallback(static_cast<ImWchar>(ch))) missing += static_cast<char32_t>(ch);
        }
    }
    ImGui::DestroyContext();
    return missing;
}

TEST(InterfaceFont, HoldsTheBuildMessagesCyrillic) {
    const std::string messages[] = {
        "Сборка завершена: 2 модуля",
        "Не удалось создать папку вывода: File exists",
        "Сборка уже выполняется.",
        "Файл шрифта вне папки проекта не является шрифтом: «a.txt» — ЁЖЩЪЫЭЮЯёжщъыэюя…",
    };
    for (const std::string& text : messages) {
        EXPECT_TRUE(Missing(text, kInterfaceGlyphRanges).empty()) << text;
        EXPECT_TRUE(Missing("Latin: Ab9 ~ åäö ÅÖ ©", kInterfaceGlyphRanges).empty());
    }
    // Built with the default ranges, as before, the same texts come out as "?".
    EXPECT_FALSE(Missing(messages[0], nullptr).empty());
}

// The editor, the script editor and the player read their interface font the same way: a file
// that is no regular font file within the limit is refused at once, before ImGui sees it.
TEST(InterfaceFont, UnusableFilesAreRefused) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kx-interface-font-files-" + std::to_string(getpid()));
    for (const unusable::File& file : unusable::Make(dir, InterfaceFont(), fileLimits::kFont)) {
        ImGui::CreateContext();
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(AddImGuiFontFromFile(file.path.c_str(), 16.0f, kInterfaceGlyphRanges)) << file.kind;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << file.kind;
        // Half a font reaches ImGui and fails its build; nothing else gets that far.
        if (file.kind != "cut") {
            EXPECT_EQ(ImGui::GetIO().Fonts->Fonts.Size, 0) << file.kind;
        }
        ImGui::DestroyContext();
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
