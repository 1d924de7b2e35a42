// The editor's interface font holds the glyphs of the package build's Russian messages.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <string>

#include "core/files/file_read.h"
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

// The font file with a character map that maps no character: every encoding record points to
// one format-4 subtable whose only segment is the closing one. FreeType opens the face (and makes
// no map of its own from the glyph names, as it does for a font without one), but no character
// reaches a glyph.
std::string WithEmptyCharacterMap(const std::string& font) {
    std::string bytes;
    EXPECT_EQ(ReadRegularFile(font, bytes, fileLimits::kFont, nullptr), ReadResult::Ok);
    const auto u16 = [&](size_t at) { return size_t(uint8_t(bytes.at(at)) << 8 | uint8_t(bytes.at(at + 1))); };
    const auto u32 = [&](size_t at) { return u16(at) << 16 | u16(at + 2); };
    const auto put16 = [&](size_t at, size_t value) {
        bytes.at(at) = char(value >> 8);
        bytes.at(at + 1) = char(value);
    };
    for (size_t entry = 12; entry < 12 + 16 * u16(4); entry += 16) {
        if (bytes.compare(entry, 4, "cmap") != 0) continue;
        const size_t cmap = u32(entry + 8), records = u16(cmap + 2);
        const size_t first = u32(cmap + 8);
        for (size_t record = 0; record < records; ++record) {
            put16(cmap + 8 + 8 * record, first >> 16);
            put16(cmap + 10 + 8 * record, first & 0xFFFF);
        }
        // format, length, language, segCountX2, searchRange, entrySelector, rangeShift,
        // endCode, reservedPad, startCode, idDelta, idRangeOffset
        const size_t subtable[] = {4, 24, 0, 2, 2, 0, 0, 0xFFFF, 0, 0xFFFF, 1, 0};
        for (size_t i = 0; i < std::size(subtable); ++i) put16(cmap + first + 2 * i, subtable[i]);
        return bytes;
    }
    ADD_FAILURE() << "no cmap table in " << font;
    return bytes;
}

// A font that opens but gives no glyph is refused as well: ImGui would stop at its first frame.
TEST(InterfaceFont, AFontWithoutGlyphsIsRefused) {
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("kx-font-without-cmap-" + std::to_string(getpid()) + ".ttf");
    {
        std::ofstream out(path, std::ios::binary);
        out << WithEmptyCharacterMap(InterfaceFont());
    }
    ImGui::CreateContext();
    EXPECT_FALSE(AddImGuiFontFromFile(path.c_str(), 16.0f, kInterfaceGlyphRanges));
    ImGui::DestroyContext();
    ImFontAtlas atlas;
    EXPECT_FALSE(AddFontToAtlas(atlas, path.c_str(), 16.0f));
    std::filesystem::remove(path);
}

}  // namespace
