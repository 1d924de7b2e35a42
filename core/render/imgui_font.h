// Fonts of the Dear ImGui interfaces (the editor's, the script editor's and the player's empty
// debug interface), read through core/files/file_read.
#pragma once

#include <imgui.h>

#include "core/files/file_read.h"

// Adds a TrueType or OpenType font file to ImGui's atlas at a pixel size, built with FreeType
// (the font may be CFF-flavoured); false when the file is not a regular file, is empty or larger
// than fileLimits::kFont, cannot be read, or holds no usable face. The glyph ranges (pairs of
// first and last character, ending with 0; kept alive until the atlas is built) default to Basic
// Latin and Latin-1.
bool AddImGuiFontFromFile(const char* path, float pixelSize, const ImWchar* glyphRanges = nullptr);

// The same for an atlas of no context (any thread may build one).
bool AddFontToAtlas(ImFontAtlas& atlas, const char* path, float pixelSize, const ImWchar* glyphRanges = nullptr);
