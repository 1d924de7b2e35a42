/*
 * Answers litehtml's requests for fonts, images, style sheets and media data, and turns its draw
 * calls into quads in a DrawList. Record points list_ at the target list for one drawing pass;
 * outside it the draw methods add nothing. Colours pass through Faded for opacity, and quads take
 * the innermost clip from the clip stack. Images are cached by resolved path and dropped when a
 * pass does not draw them. Style sheets pass through import_css, whose refusal message makes
 * Document::Parse fail.
 */
#include "ui/draw_container.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "core/files/file_read.h"
#include "ui/document.h"
#include "ui/faded_element.h"
#include "ui/rml_source.h"
#include "ui/style_limits.h"
#include "ui/system_interface.h"

namespace ui {

namespace {

// DrawImage draws no tile at all when its count for one background goes over this.
constexpr int kMaxTiles = 4096;


// Sums of lengths a style sheet sets (up to the int range each) are taken in 64 bits.
using Wide = long long;

// The far edges are summed in 64 bits before the conversion: x = 2147483647 with width 1 would
// overflow an int.
RectF ToRect(const litehtml::position& p) {
    return RectF{float(p.x), float(p.y), float(Wide(p.x) + p.width), float(Wide(p.y) + p.height)};
}

int Clamped(Wide value) {
    return int(std::clamp<Wide>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// A url as @import gives it: a quoted string keeps its quotes.
std::string Unquoted(const litehtml::tstring& url) {
    // Outer white space goes first, then one pair of matching quotes: "a.css" in quotes gives
    // a.css. Unmatched quotes and a lone quote character stay, and blank input gives an empty
    // string.
    const size_t first = url.find_first_not_of(" \t\r\n\f"), last = url.find_last_not_of(" \t\r\n\f");
    if (first == std::string::npos) return {};
    if (last > first && (url[first] == '"' || url[first] == '\'') && url[last] == url[first])
        return url.substr(first + 1, last - first - 1);
    return url.substr(first, last - first + 1);
}

}  // namespace

DrawContainer::DrawContainer(Document& owner, FontEngine& fonts, RenderInterface& render,
                             std::filesystem::path baseDirectory)
    : owner_(owner), fonts_(fonts), render_(render), base_(std::move(baseDirectory)),
      defaultFamily_(fonts.DefaultFamily()) {
    // Read once at construction, so a font face loaded later does not change this container's
    // default. The fallback keeps the name given to litehtml from being empty.
    if (defaultFamily_.empty()) defaultFamily_ = "sans-serif";
}

DrawContainer::~DrawContainer() { ReleaseImages(); }

void DrawContainer::ReleaseImages() {
    // Entries whose load failed hold a zero handle and have nothing to release.
    for (auto& [path, image] : images_)
        if (image.texture) render_.ReleaseTexture(image.texture);
    images_.clear();
}

// Scales alpha by the top of the opacity stack only, then multiplies the channels by the result,
// with rounding. Alpha 255 at opacity 0.5 gives 128, and a red of 200 becomes (200 * 128 + 127) /
// 255 = 100.
ColourbPremultiplied DrawContainer::Faded(litehtml::web_color c) const {
    const float opacity = opacity_.empty() ? 1.0f : opacity_.back();
    const int alpha = static_cast<int>(c.alpha * opacity + 0.5f);
    const auto mul = [&](litehtml::byte v) { return static_cast<std::uint8_t>((v * alpha + 127) / 255); };
    return ColourbPremultiplied{mul(c.red), mul(c.green), mul(c.blue), static_cast<std::uint8_t>(alpha)};
}

std::shared_ptr<litehtml::element> DrawContainer::create_element(const litehtml::tchar_t* tag,
                                                                 const litehtml::string_map&,
                                                                 const std::shared_ptr<litehtml::document>& doc) {
    // Null leaves the creation of the element to litehtml itself.
    return tag ? CreateFadedElement(tag, doc) : nullptr;
}

void DrawContainer::Record(litehtml::document& document, DrawList& list) {
    list_ = &list;
    // Each pass starts with empty stacks, so an unbalanced push in an earlier pass cannot clip or
    // fade this one.
    clips_.clear();
    opacity_.clear();
    // The marks are cleared before drawing and set again by DrawImage, so afterwards they tell
    // which images this pass asked for.
    for (auto& [path, image] : images_) image.used = false;
    const litehtml::position viewport(0, 0, viewport_.x, viewport_.y);
    document.draw(0, 0, 0, &viewport);
    list_ = nullptr;
    // Images out of sight give their textures back; they are loaded again when needed.
    std::erase_if(images_, [&](auto& entry) {
        // Failed loads stay in the cache although they have no texture; dropping them would retry
        // the file and repeat the warning in later passes.
        if (entry.second.used || !entry.second.texture) return false;
        render_.ReleaseTexture(entry.second.texture);
        return true;
    });
}

litehtml::uint_ptr DrawContainer::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                              litehtml::font_style italic, unsigned int decoration,
                                              litehtml::font_metrics* fm) {
    FontMetrics metrics;
    const auto font =
        fonts_.CreateFont(faceName ? faceName : "", size, weight, italic == litehtml::fontStyleItalic, decoration,
                          &metrics);
    if (fm) {
        fm->height = metrics.height;
        fm->ascent = metrics.ascent;
        fm->descent = metrics.descent;
        fm->x_height = metrics.x_height;
        // Tells litehtml not to send white space to draw_text.
        fm->draw_spaces = false;
    }
    return font;
}

int DrawContainer::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) {
    return text ? fonts_.TextWidth(font, text) : 0;
}

const litehtml::tchar_t* DrawContainer::get_default_font_name() const { return defaultFamily_.c_str(); }

void DrawContainer::draw_text(litehtml::uint_ptr, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                              litehtml::web_color color, const litehtml::position& pos) {
    const FontMetrics* metrics = fonts_.Metrics(font);
    const ColourbPremultiplied colour = Faded(color);
    if (!list_ || !text || !metrics || colour.alpha == 0) return;
    const std::optional<Rectanglei> clip = CurrentClip();
    // pos.y is the top of the text box, and glyph tops are measured upwards from the baseline.
    // With pos.y = 10 and ascent 15 the baseline is 25, and a glyph with top 12 starts at y = 13.
    const float baseline = float(pos.y + metrics->ascent);
    int width = 0;
    fonts_.ForEachGlyph(font, text, [&](const Glyph& g, int pen) {
        // Updated before blank glyphs are skipped, so an underline also runs beneath spaces inside
        // the text.
        width = pen + g.advance;
        if (g.width == 0 || g.height == 0) return;
        const float x = float(pos.x + pen + g.left), y = baseline - float(g.top);
        // The atlas size is read for each glyph because fetching a glyph can grow the atlas. Quads
        // added before such growth keep old coordinates, which is why Document::Update records
        // again when the generation changes.
        const float aw = float(fonts_.Atlas().Width()), ah = float(fonts_.Atlas().Height());
        list_->AddQuad(TextureSource{TextureSource::Kind::Atlas}, clip, RectF{x, y, x + g.width, y + g.height},
                       RectF{g.atlasX / aw, g.atlasY / ah, (g.atlasX + g.width) / aw, (g.atlasY + g.height) / ah},
                       colour);
    });
    const unsigned decoration = fonts_.Decoration(font);
    // A sixteenth of the text height in whole pixels, but at least 1: ascent 30 and descent 10
    // give 2.
    const float thickness = float(std::max(1, (metrics->ascent + metrics->descent) / 16));
    const auto line = [&](float y) {
        list_->AddQuad(TextureSource{}, clip, RectF{float(pos.x), y, float(pos.x + width), y + thickness}, RectF{},
                       colour);
    };
    if (decoration & litehtml::font_decoration_underline) line(baseline + thickness);
    if (decoration & litehtml::font_decoration_linethrough) line(baseline - float(metrics->x_height) / 2);
    if (decoration & litehtml::font_decoration_overline) line(float(pos.y));
}

void DrawContainer::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) {
    if (!marker.image.empty()) {
        litehtml::background_paint bg;
        bg.image = marker.image;
        bg.baseurl = marker.baseurl ? marker.baseurl : "";
        bg.repeat = litehtml::background_repeat_no_repeat;
        // All three boxes are the marker box and the image takes its size, so one tile fills the
        // marker exactly.
        bg.clip_box = bg.origin_box = bg.border_box = marker.pos;
        bg.image_size.width = marker.pos.width;
        bg.image_size.height = marker.pos.height;
        bg.position_x = marker.pos.x;
        bg.position_y = marker.pos.y;
        DrawImage(bg);
        return;
    }
    switch (marker.marker_type) {
        case litehtml::list_style_type_none:
            return;
        case litehtml::list_style_type_circle:
        case litehtml::list_style_type_disc:
        case litehtml::list_style_type_square:
            Fill(marker.pos, marker.color);
            return;
        // The remaining marker types print the index as a decimal number with a dot.
        default: {
            const std::string label = std::to_string(marker.index) + ".";
            const int width = text_width(label.c_str(), marker.font);
            litehtml::position pos = marker.pos;
            const FontMetrics* metrics = fonts_.Metrics(marker.font);
            // Aligns the label to the right edge of the marker box: x = 20, width 30 and a label
            // 12 wide start at 38.
            pos.x = marker.pos.x + marker.pos.width - width;
            // Puts the baseline on the bottom edge of the box, since draw_text adds the ascent
            // back: y = 100, height 16 and ascent 13 give pos.y = 103 and a baseline of 116.
            if (metrics) pos.y = marker.pos.y + marker.pos.height - metrics->ascent;
            draw_text(hdc, label.c_str(), marker.font, marker.color, pos);
        }
    }
}

// Rooted and empty paths come back unchanged. Others are joined to baseurl, which is a directory
// here, or to the document's own directory when baseurl is null or empty. The result is
// normalised, so img/../a.png under /ui becomes /ui/a.png and shares a cache entry with a.png.
std::string DrawContainer::ResolvePath(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) const {
    std::filesystem::path path(src ? src : "");
    if (path.empty() || path.has_root_directory()) return path.string();
    const std::filesystem::path base = baseurl && *baseurl ? std::filesystem::path(baseurl) : base_;
    return (base / path).lexically_normal().string();
}

// Failed loads are cached too, with a zero texture and a zero size, so a missing file is tried and
// reported once while its entry remains.
DrawContainer::Image& DrawContainer::EnsureImage(const std::string& path) {
    auto found = images_.find(path);
    if (found != images_.end()) return found->second;
    Image image;
    image.texture = render_.LoadTexture(image.size, path);
    if (!image.texture) {
        image.size = Vector2i{};
        Log(LogType::Warning, "Could not load image '" + path + "'");
    }
    return images_.emplace(path, image).first->second;
}

void DrawContainer::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool) {
    const std::string path = ResolvePath(src, baseurl);
    if (!path.empty()) EnsureImage(path).used = true;
}

void DrawContainer::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                   litehtml::size& sz) {
    const std::string path = ResolvePath(src, baseurl);
    // Set first, so an empty path or a failed load reports 0 x 0.
    sz = litehtml::size();
    if (path.empty()) return;
    const Image& image = EnsureImage(path);
    sz.width = image.size.x;
    sz.height = image.size.y;
}

void DrawContainer::Fill(const litehtml::position& box, litehtml::web_color color) { Fill(ToRect(box), color); }

void DrawContainer::Fill(const RectF& rect, litehtml::web_color color) {
    const ColourbPremultiplied colour = Faded(color);
    // Fully transparent fills, such as the background of an element that sets none, add no quad.
    if (!list_ || colour.alpha == 0) return;
    list_->AddQuad(TextureSource{}, CurrentClip(), rect, RectF{}, colour);
}

void DrawContainer::DrawImage(const litehtml::background_paint& bg) {
    const std::string path = ResolvePath(bg.image.c_str(), bg.baseurl.c_str());
    if (!list_ || path.empty()) return;
    Image& image = EnsureImage(path);
    image.used = true;
    const int w = bg.image_size.width, h = bg.image_size.height;
    // The size test also protects the divisions by w and h below.
    if (!image.texture || w <= 0 || h <= 0) return;
    // The tiles to draw, cut to the clip box; the first tile is at the background position, and
    // repeated tiles start at the last one at or before the box's left and top edges.
    Wide x0 = bg.position_x, y0 = bg.position_y, x1 = x0 + w, y1 = y0 + h;
    const litehtml::position& box = bg.clip_box;
    const Wide boxRight = Wide(box.x) + box.width, boxBottom = Wide(box.y) + box.height;
    const bool repeatX = bg.repeat == litehtml::background_repeat_repeat ||
                         bg.repeat == litehtml::background_repeat_repeat_x;
    const bool repeatY = bg.repeat == litehtml::background_repeat_repeat ||
                         bg.repeat == litehtml::background_repeat_repeat_y;
    if (repeatX) {
        // Rounds the distance up to whole tiles and steps back by it. With x0 = 25, the box at 0
        // and w = 10, it goes back (25 + 9) / 10 * 10 = 30, to -5. A start at or left of the box
        // edge stays as it is.
        if (x0 > box.x) x0 -= (x0 - box.x + w - 1) / w * w;
        x1 = boxRight;
    }
    if (repeatY) {
        if (y0 > box.y) y0 -= (y0 - box.y + h - 1) / h * h;
        y1 = boxBottom;
    }
    // An axis that does not repeat counts as one tile. A 10 x 10 tile over an 800 x 600 box
    // starting at its corner would take 80 * 60 = 4800, over the limit, so nothing is drawn.
    if (x1 <= x0 || y1 <= y0 || (x1 - x0) / w * ((y1 - y0) / h) > kMaxTiles) return;
    Rectanglei cut{box.x, box.y, Clamped(boxRight), Clamped(boxBottom)};
    if (std::optional<Rectanglei> clip = CurrentClip()) {
        // The background's own box is narrowed by the current clip, because a quad carries just
        // one clip rectangle.
        cut = Rectanglei{std::max(cut.left, clip->left), std::max(cut.top, clip->top),
                         std::min(cut.right, clip->right), std::min(cut.bottom, clip->bottom)};
    }
    // White leaves the image's colours unchanged, so the tint carries nothing but the current
    // opacity.
    const ColourbPremultiplied white = Faded(litehtml::web_color(255, 255, 255, 255));
    if (white.alpha == 0) return;
    // Tiles keep their full size, even those that cross an edge; the clip rectangle trims them, so
    // texture coordinates stay 0 to 1.
    for (Wide y = y0; y < y1; y += h)
        for (Wide x = x0; x < x1; x += w)
            list_->AddQuad(TextureSource{TextureSource::Kind::Image, image.texture}, cut,
                           RectF{float(x), float(y), float(x + w), float(y + h)}, RectF{0, 0, 1, 1}, white);
}

void DrawContainer::draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) {
    // The colour is added first so that the image lies over it.
    Fill(bg.clip_box, bg.color);
    if (!bg.image.empty()) DrawImage(bg);
}

void DrawContainer::draw_borders(litehtml::uint_ptr, const litehtml::borders& borders,
                                 const litehtml::position& pos, bool) {
    const RectF box = ToRect(pos);
    const auto side = [&](const litehtml::border& b, float left, float top, float right, float bottom) {
        // The styles none and hidden come first in litehtml's enumeration, so the comparison keeps
        // just the visible ones.
        if (b.width > 0 && b.style > litehtml::border_style_hidden) Fill(RectF{left, top, right, bottom}, b.color);
    };
    const float top = float(borders.top.width), bottom = float(borders.bottom.width);
    const float left = float(borders.left.width), right = float(borders.right.width);
    // Each side spans the full length of the box, so sides overlap at the corners; left and right
    // are added last and cover top and bottom there.
    side(borders.top, box.left, box.top, box.right, box.top + top);
    side(borders.bottom, box.left, box.bottom - bottom, box.right, box.bottom);
    side(borders.left, box.left, box.top, box.left + left, box.bottom);
    side(borders.right, box.right - right, box.top, box.right, box.bottom);
}

void DrawContainer::link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) {
    // Style sheets linked with the game-UI type; "stylesheet" links are read by the layout engine itself.
    const char* type = el->get_attr("type");
    const char* href = el->get_attr("href");
    if (!type || !href || !*href || !IsRcssType(type)) return;
    litehtml::tstring text, baseurl;
    // An empty baseurl makes href relative to the document's directory. import_css then replaces
    // it with the sheet's own directory, from which the urls inside that sheet are resolved.
    import_css(text, href, baseurl);
    if (!text.empty()) doc->add_stylesheet(text.c_str(), baseurl.c_str(), el->get_attr("media"));
}

// Leaves text empty whenever the sheet is skipped or refused. The two differ in effect: a repeated
// or unreadable sheet only logs a warning and the document still loads, while an oversized or
// rejected one sets refusal_ and fails the document.
void DrawContainer::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) {
    text.clear();
    // The first refusal already decides the outcome, so no further sheets are read and its message
    // is kept.
    if (!refusal_.empty()) return;
    const std::filesystem::path path(
        ResolvePath(Unquoted(url).c_str(), baseurl.empty() ? nullptr : baseurl.c_str()));
    // Each sheet is read once per document, so an import loop ends at the sheet met again.
    std::error_code error;
    // Resolving links and dot segments lets different spellings of one file count as the same
    // sheet. If that fails, the plain path is the key.
    const std::filesystem::path same = std::filesystem::weakly_canonical(path, error);
    if (!imported_.insert(error ? path.string() : same.string()).second) {
        Log(LogType::Warning, "Style sheet '" + path.string() + "' is imported again; the import is skipped");
        return;
    }
    std::string source;
    const ReadResult read = ReadRegularFile(path, source, kMaxStyleSheetBytes, nullptr);
    if (read == ReadResult::TooLarge) {
        refusal_ = "Style sheet '" + path.string() + "' is longer than " + std::to_string(kMaxStyleSheetBytes) + " bytes";
        return;
    }
    if (read != ReadResult::Ok) {
        Log(LogType::Warning, "Could not read style sheet '" + path.string() + "'");
        return;
    }
    std::string css = MapRcssToCss(source);
    // Checked after the mapping, so the limits apply to the text litehtml will parse.
    if (const std::string problem = StyleSheetProblem(css); !problem.empty()) {
        refusal_ = "Style sheet '" + path.string() + "' " + problem;
        return;
    }
    text = std::move(css);
    // Relative imports and images in this sheet start from its own directory, not the document's.
    baseurl = path.parent_path().string();
}

void DrawContainer::transform_text(litehtml::tstring& text, litehtml::text_transform tt) {
    bool wordStart = true;
    for (char& c : text) {
        // The character functions are undefined for negative values, which a plain char can hold
        // for bytes above 127.
        const unsigned char u = static_cast<unsigned char>(c);
        if (tt == litehtml::text_transform_uppercase || (tt == litehtml::text_transform_capitalize && wordStart))
            c = static_cast<char>(std::toupper(u));
        else if (tt == litehtml::text_transform_lowercase)
            c = static_cast<char>(std::tolower(u));
        // Only white space starts a new word: capitalising "main menu" gives "Main Menu", but
        // "re-do" gives "Re-do".
        wordStart = std::isspace(u) != 0;
    }
}

void DrawContainer::set_clip(const litehtml::position& pos, const litehtml::border_radiuses&, bool valid_x,
                             bool valid_y) {
    Rectanglei clip{pos.x, pos.y, pos.right(), pos.bottom()};
    // An axis litehtml marks as not valid is left practically unbounded, so after the intersection
    // below only an outer clip limits it.
    if (!valid_x) clip.left = -(1 << 24), clip.right = 1 << 24;
    if (!valid_y) clip.top = -(1 << 24), clip.bottom = 1 << 24;
    if (!clips_.empty()) {
        const Rectanglei& outer = clips_.back();
        // Storing the intersection keeps the top entry complete by itself: an outer span of 0 to
        // 100 and an inner one of 50 to 200 give 50 to 100, and del_clip restores the outer clip
        // by popping.
        clip = Rectanglei{std::max(clip.left, outer.left), std::max(clip.top, outer.top),
                          std::min(clip.right, outer.right), std::min(clip.bottom, outer.bottom)};
    }
    clips_.push_back(clip);
}

void DrawContainer::del_clip() {
    if (!clips_.empty()) clips_.pop_back();
}

std::optional<Rectanglei> DrawContainer::CurrentClip() const {
    // No entry means unclipped, which differs from an empty rectangle that hides everything.
    if (clips_.empty()) return std::nullopt;
    return clips_.back();
}

void DrawContainer::get_client_rect(litehtml::position& client) const {
    client = litehtml::position(0, 0, viewport_.x, viewport_.y);
}

void DrawContainer::get_media_features(litehtml::media_features& media) const {
    media.type = litehtml::media_type_screen;
    // The surface stands for the whole device, so width and device-width queries give the same
    // answer.
    media.width = media.device_width = viewport_.x;
    media.height = media.device_height = viewport_.y;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    media.resolution = 96;
}

void DrawContainer::get_language(litehtml::tstring& language, litehtml::tstring& culture) const {
    language = "en";
    culture.clear();
}

}  // namespace ui
