// The editor's interface font holds the glyphs of the package build's Russian messages.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <string>

#include "core/render/imgui_renderer.h"
#include "core/render/interface_glyphs.h"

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

}  // namespace
