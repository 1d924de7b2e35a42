// Font faces loaded from files, sized fonts and their glyphs, on FreeType.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "ui/glyph_atlas.h"

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;

namespace ui {

enum class FontWeight { Auto = 0, Normal = 400, Bold = 700 };

struct FontMetrics {
    int height = 0, ascent = 0, descent = 0, x_height = 0;
};

// A glyph's place in the atlas and its offsets from the pen on the baseline.
struct Glyph {
    int advance = 0;
    int left = 0, top = 0;  // bitmap's left edge and top edge above the baseline
    int width = 0, height = 0;
    int atlasX = 0, atlasY = 0;
};

class FontEngine {
public:
    using FontHandle = std::uintptr_t;  // 0: no font

    FontEngine() = default;
    ~FontEngine();
    FontEngine(const FontEngine&) = delete;
    FontEngine& operator=(const FontEngine&) = delete;

    bool Initialise();
    void Shutdown();
    // False for a file that is not regular, is larger than fileLimits::kFont, or holds no
    // scalable face at faceIndex.
    bool LoadFace(const std::string& path, bool fallback, FontWeight weight, int faceIndex);
    // Family of the first face loaded (empty before).
    std::string DefaultFamily() const;

    // The best face for a CSS family list; sized fonts live until shutdown.
    FontHandle CreateFont(std::string_view families, int pixelSize, int weight, bool italic, unsigned decoration,
                          FontMetrics* metrics);
    int TextWidth(FontHandle font, std::string_view utf8);
    // The decoration bits the font was created with.
    unsigned Decoration(FontHandle font) const;
    const FontMetrics* Metrics(FontHandle font) const;
    // Calls back with each glyph and the pen position (from the text's start) it is drawn at.
    void ForEachGlyph(FontHandle font, std::string_view utf8, const std::function<void(const Glyph&, int)>& visit);

    GlyphAtlas& Atlas() { return atlas_; }

private:
    struct Face {
        std::string family;
        int weight = 400;
        bool italic = false;
        bool fallback = false;
        int index = 0;
        std::shared_ptr<std::vector<unsigned char>> bytes;
    };
    struct SizedFace {
        FT_Face face = nullptr;
        FontMetrics metrics;
        std::unordered_map<char32_t, Glyph> glyphs;
    };
    struct Font {
        SizedFace* sized = nullptr;
        unsigned decoration = 0;
    };

    const Glyph& GlyphOf(SizedFace& sized, char32_t codepoint);
    Font* FontOf(FontHandle font) const;
    size_t PickFace(std::string_view families, int weight, bool italic) const;

    FT_Library library_ = nullptr;
    std::vector<Face> faces_;
    std::map<std::pair<size_t, int>, std::unique_ptr<SizedFace>> sized_;
    std::vector<std::unique_ptr<Font>> fonts_;
    GlyphAtlas atlas_;
};

// Decodes the next UTF-8 sequence at text[pos]; invalid bytes give U+FFFD and advance by one.
char32_t NextCodepoint(std::string_view text, size_t& pos);

}  // namespace ui
