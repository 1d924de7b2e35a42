/*
 * Turns away a font file that is missing or empty, then adds it to ImGui's shared atlas and builds
 * the atlas at once, so false can also mean a failed build.
 */
#include "ide/interface_font.h"

#include <imgui.h>
#include <imgui_freetype.h>

#include <fstream>

#include "core/render/interface_glyphs.h"

bool LoadInterfaceFont(const char* path, float pixelSize) {
    // ImGui asserts on a file it cannot read, so look first.
    std::ifstream probe(path, std::ios::binary);
    if (!probe || probe.peek() == std::ifstream::traits_type::eof()) return false;
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    atlas->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    if (!atlas->AddFontFromFileTTF(path, pixelSize, nullptr, kInterfaceGlyphRanges)) return false;
    return atlas->Build();
}
