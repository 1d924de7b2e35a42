#include "core/render/imgui_font.h"

#include <imgui_freetype.h>

#include "core/files/file_read.h"

bool AddImGuiFontFromFile(const char* path, float pixelSize, const ImWchar* glyphRanges) {
    return AddFontToAtlas(*ImGui::GetIO().Fonts, path, pixelSize, glyphRanges);
}

bool AddFontToAtlas(ImFontAtlas& atlas, const char* path, float pixelSize, const ImWchar* glyphRanges) {
    // The bytes go in read and checked: ImGui's own file loader asserts on what it cannot read.
    RegularFile file;
    if (!path || file.Open(path, fileLimits::kFont) != ReadResult::Ok || file.Size() == 0) return false;
    const size_t size = file.Size();
    // The atlas owns the data and frees it with ImGui's allocator.
    void* data = IM_ALLOC(size);
    if (file.Read(static_cast<char*>(data), size) != ReadResult::Ok) {
        IM_FREE(data);
        return false;
    }
    atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    const ImFont* font = atlas.AddFontFromMemoryTTF(data, static_cast<int>(size), pixelSize, nullptr, glyphRanges);
    // A font that gave no glyph (a broken character map) is left unloaded by the build, and
    // ImGui stops at the first frame that uses it.
    return font && atlas.Build() && font->IsLoaded();
}
