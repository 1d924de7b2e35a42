// The script editor's interface font.
#pragma once

// Adds the font file at a pixel size to ImGui's atlas, built with FreeType (the font may
// be CFF-flavoured OpenType); false when the file cannot be read or holds no usable face.
bool LoadInterfaceFont(const char* path, float pixelSize);
