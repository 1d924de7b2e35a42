/*
 * Turns font files and CSS font requests into whole-pixel metrics and rasterised glyphs. Loading
 * keeps a file's bytes and style; creating a font picks a loaded face, opens it at the requested
 * pixel size and hands out a handle. Measuring and drawing share one walk over the UTF-8 text,
 * which rasterises a glyph into the atlas when a sized face first meets its codepoint. The library
 * must be initialised before faces are loaded, and a face loaded before fonts are created.
 * Shutdown ends the life of the handles given out.
 */
#include "ui/font_engine.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "core/files/file_read.h"

namespace ui {

namespace {

// Works byte by byte. The cast to unsigned char matters because tolower is undefined for negative
// values, which bytes above 0x7F can be.
std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// "Lato, 'Open Sans', sans-serif" -> lower-case names without quotes.
std::vector<std::string> SplitFamilies(std::string_view list) {
    std::vector<std::string> names;
    size_t start = 0;
    // The bound is <= so that the text after the last comma gets its turn even when it is empty.
    // For "Lato," the second pass starts at 5, the size, finds an empty name, skips it and ends
    // the loop.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) comma = list.size();
        std::string_view name = list.substr(start, comma - start);
        while (!name.empty() && (std::isspace(static_cast<unsigned char>(name.front())) || name.front() == '"' ||
                                 name.front() == '\''))
            name.remove_prefix(1);
        while (!name.empty() && (std::isspace(static_cast<unsigned char>(name.back())) || name.back() == '"' ||
                                 name.back() == '\''))
            name.remove_suffix(1);
        if (!name.empty()) names.push_back(Lower(name));
        start = comma + 1;
    }
    return names;
}

// FreeType's 26.6 values count 64ths of a pixel. Adding 32 before the shift rounds to the nearest
// pixel: 650 (10.16) gives 682 >> 6 = 10, and 672 (10.5) gives 704 >> 6 = 11.
int Round26_6(long value) { return static_cast<int>((value + 32) >> 6); }

}  // namespace

// Needs pos < text.size(). The lead byte tells how many bytes follow and gives the top bits; each
// following byte adds six. E2 82 AC starts with 2, becomes 0x82, then 0x20AC, and pos moves by 3.
char32_t NextCodepoint(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07;
    } else {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i <= extra; ++i) {
        // A cut-off or broken sequence consumes its lead byte alone, so the byte that broke it is
        // read afresh as a possible lead.
        if (pos + i >= text.size() || (byte(pos + i) & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    pos += extra + 1;
    return cp;
}

FontEngine::~FontEngine() { Shutdown(); }

bool FontEngine::Initialise() {
    if (library_) return true;
    return FT_Init_FreeType(&library_) == 0;
}

// The order matters: fonts point into sized faces, FreeType faces must be closed before their
// library, and the file bytes must stay until the faces reading them are closed. A second call
// finds nothing left to do.
void FontEngine::Shutdown() {
    fonts_.clear();
    for (auto& [key, sized] : sized_)
        if (sized->face) FT_Done_Face(sized->face);
    sized_.clear();
    faces_.clear();
    if (library_) FT_Done_FreeType(library_);
    library_ = nullptr;
    atlas_ = GlyphAtlas();
}

bool FontEngine::LoadFace(const std::string& path, bool fallback, FontWeight weight, int faceIndex) {
    if (!library_ || path.empty() || faceIndex < 0) return false;
    // FreeType reads from this buffer without copying it, so the record keeps it for the sized
    // faces opened later.
    auto bytes = std::make_shared<std::vector<unsigned char>>();
    if (ReadRegularFile(path, *bytes, fileLimits::kFont, nullptr) != ReadResult::Ok || bytes->empty()) return false;
    FT_Face face = nullptr;
    if (FT_New_Memory_Face(library_, bytes->data(), static_cast<FT_Long>(bytes->size()), faceIndex, &face) != 0)
        return false;
    Face record;
    record.family = Lower(face->family_name ? face->family_name : "");
    record.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    // An explicit weight wins over the file's own; Auto takes 700 or 400 from the bold flag.
    record.weight = weight != FontWeight::Auto ? static_cast<int>(weight)
                                               : ((face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400);
    // Read before FT_Done_Face, which frees the face. This face served only to learn the family
    // and style; CreateFont opens its own.
    const bool scalable = FT_IS_SCALABLE(face);
    FT_Done_Face(face);
    if (!scalable) return false;
    record.fallback = fallback;
    record.index = faceIndex;
    record.bytes = std::move(bytes);
    faces_.push_back(std::move(record));
    return true;
}

std::string FontEngine::DefaultFamily() const { return faces_.empty() ? std::string() : faces_.front().family; }

// Needs at least one loaded face, which CreateFont checks. Family order comes first: a poor style
// match in an earlier family beats a perfect one in a later family.
size_t FontEngine::PickFace(std::string_view families, int weight, bool italic) const {
    const auto names = SplitFamilies(families);
    // Lower is better, and the wrong slant costs more than a weight difference under 1000. For
    // bold italic, a regular italic scores 300 and a bold upright 1000, so the italic wins. Ties
    // go to the face loaded first.
    const auto score = [&](const Face& f) { return std::abs(f.weight - weight) + (f.italic != italic ? 1000 : 0); };
    for (const std::string& name : names) {
        size_t best = faces_.size();
        for (size_t i = 0; i < faces_.size(); ++i)
            if (faces_[i].family == name && (best == faces_.size() || score(faces_[i]) < score(faces_[best])))
                best = i;
        if (best != faces_.size()) return best;
    }
    // No family matches: the closest style among the first family loaded.
    size_t best = 0;
    for (size_t i = 1; i < faces_.size(); ++i)
        if (faces_[i].family == faces_[0].family && score(faces_[i]) < score(faces_[best])) best = i;
    return best;
}

FontEngine::FontHandle FontEngine::CreateFont(std::string_view families, int pixelSize, int weight, bool italic,
                                              unsigned decoration, FontMetrics* metrics) {
    if (!library_ || faces_.empty()) return 0;
    // Clamped before the lookup, so sizes 0 and 1 share one sized face.
    pixelSize = std::clamp(pixelSize, 1, 1000);
    const size_t faceIndex = PickFace(families, weight, italic);
    auto& sized = sized_[{faceIndex, pixelSize}];
    if (!sized) {
        auto made = std::make_unique<SizedFace>();
        const Face& f = faces_[faceIndex];
        if (FT_New_Memory_Face(library_, f.bytes->data(), static_cast<FT_Long>(f.bytes->size()), f.index,
                               &made->face) != 0) {
            // The lookup above has already inserted an empty entry. Left in place, it would be a
            // null pointer that Shutdown dereferences.
            sized_.erase({faceIndex, pixelSize});
            return 0;
        }
        FT_Set_Pixel_Sizes(made->face, 0, static_cast<FT_UInt>(pixelSize));
        const FT_Size_Metrics& m = made->face->size->metrics;
        made->metrics.ascent = Round26_6(m.ascender);
        // FreeType gives the descender as negative below the baseline; the metrics store it as a
        // positive distance.
        made->metrics.descent = -Round26_6(m.descender);
        made->metrics.height = Round26_6(m.height);
        // Half the size stands in when the face cannot load an 'x'.
        made->metrics.x_height = pixelSize / 2;
        if (FT_Load_Char(made->face, 'x', FT_LOAD_DEFAULT) == 0)
            made->metrics.x_height = Round26_6(made->face->glyph->metrics.horiBearingY);
        sized = std::move(made);
    }
    auto font = std::make_unique<Font>();
    // The map owns the sized face through a unique_ptr, so this pointer holds while other sizes
    // are added.
    font->sized = sized.get();
    font->decoration = decoration;
    if (metrics) *metrics = sized->metrics;
    fonts_.push_back(std::move(font));
    // Index plus one, which keeps 0 free for "no font". Equal requests get separate handles but
    // share the sized face and its glyphs.
    return static_cast<FontHandle>(fonts_.size());
}

FontEngine::Font* FontEngine::FontOf(FontHandle font) const {
    if (font == 0 || font > fonts_.size()) return nullptr;
    return fonts_[font - 1].get();
}

unsigned FontEngine::Decoration(FontHandle font) const {
    const Font* f = FontOf(font);
    return f ? f->decoration : 0;
}

const FontMetrics* FontEngine::Metrics(FontHandle font) const {
    const Font* f = FontOf(font);
    return f ? &f->sized->metrics : nullptr;
}

// The returned reference survives later insertions, as unordered_map does not move its elements.
// Failures are cached too, as an empty glyph, and are not tried again.
const Glyph& FontEngine::GlyphOf(SizedFace& sized, char32_t codepoint) {
    auto found = sized.glyphs.find(codepoint);
    if (found != sized.glyphs.end()) return found->second;
    Glyph glyph;
    if (FT_Load_Char(sized.face, codepoint, FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot slot = sized.face->glyph;
        // Set before the bitmap is considered, so a space, or a glyph the atlas has no room for,
        // still moves the pen while its width and height stay 0.
        glyph.advance = Round26_6(slot->advance.x);
        const FT_Bitmap& bitmap = slot->bitmap;
        if (bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && bitmap.buffer &&
            atlas_.Add(bitmap.buffer, static_cast<int>(bitmap.width), static_cast<int>(bitmap.rows), bitmap.pitch,
                       glyph.atlasX, glyph.atlasY)) {
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.width = static_cast<int>(bitmap.width);
            glyph.height = static_cast<int>(bitmap.rows);
        }
    }
    return sized.glyphs.emplace(codepoint, glyph).first->second;
}

int FontEngine::TextWidth(FontHandle font, std::string_view utf8) {
    int width = 0;
    // The last glyph decides: advances 5 and 7 give 5, then 5 + 7 = 12. Empty text or an unknown
    // handle gives 0.
    ForEachGlyph(font, utf8, [&](const Glyph& g, int pen) { width = pen + g.advance; });
    return width;
}

void FontEngine::ForEachGlyph(FontHandle font, std::string_view utf8,
                              const std::function<void(const Glyph&, int)>& visit) {
    Font* f = FontOf(font);
    if (!f) return;
    int pen = 0;
    // NextCodepoint moves pos by at least one byte, which is what ends the loop. The pen adds up
    // whole-pixel advances without kerning.
    for (size_t pos = 0; pos < utf8.size();) {
        const Glyph& g = GlyphOf(*f->sized, NextCodepoint(utf8, pos));
        visit(g, pen);
        pen += g.advance;
    }
}

}  // namespace ui
