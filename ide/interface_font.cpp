#include "ide/interface_font.h"

#include <imgui.h>
#include <imgui_freetype.h>

#include <fstream>

namespace {

// Latin, Cyrillic and general punctuation.
constexpr ImWchar kGlyphs[] = {0x0020, 0x00FF, 0x0400, 0x052F, 0x2010, 0x205E, 0};

}  // namespace

bool LoadInterfaceFont(const char* path, float pixelSize) {
    // ImGui asserts on a file it cannot read, so look first.
    std::ifstream probe(path, std::ios::binary);
    if (!probe || probe.peek() == std::ifstream::traits_type::eof()) return false;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    if (!atlas->AddFontFromFileTTF(path, pixelSize, nullptr, kGlyphs)) return false;
    return atlas->Build();
}
