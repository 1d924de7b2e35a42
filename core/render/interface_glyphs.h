// The characters the editor's and the script editor's interface fonts are built with: Latin,
// Cyrillic (the package build reports in Russian) and general punctuation.
#pragma once

#include <imgui.h>

// Pairs of first and last character, ending with 0, as ImGui's font atlas takes them.
inline constexpr ImWchar kInterfaceGlyphRanges[] = {0x0020, 0x00FF, 0x0400, 0x052F, 0x2010, 0x205E, 0};
