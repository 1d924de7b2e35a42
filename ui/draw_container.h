// The layout engine's callbacks: fonts, text measures, images, style sheet files, and drawing
// into a DrawList.
#pragma once

#include <litehtml.h>

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ui/draw_list.h"
#include "ui/font_engine.h"
#include "ui/render_interface.h"

namespace ui {

class Document;

// Holds references to the owner, the font engine and the render interface, so all three must
// outlive the container. Copying is deleted because a copy would hold the same texture handles in
// its own image map, with two holders for each texture.
class DrawContainer final : public litehtml::document_container {
public:
    DrawContainer(Document& owner, FontEngine& fonts, RenderInterface& render, std::filesystem::path baseDirectory);
    ~DrawContainer();
    DrawContainer(const DrawContainer&) = delete;
    DrawContainer& operator=(const DrawContainer&) = delete;

    Document& Owner() { return owner_; }
    // Why a style sheet of the document was refused (it breaks the limits of ui/style_limits.h);
    // empty when none was. A refused document is not shown.
    const std::string& Refusal() const { return refusal_; }
    // Stores the size and nothing more; this call does not lay out or draw anything again.
    void SetViewport(Vector2i size) { viewport_ = size; }
    // Draws the document into list; images not drawn are released afterwards.
    void Record(litehtml::document& document, DrawList& list);
    void ReleaseImages();
    // The opacity applied to what is drawn, set by each element while it draws.
    void PushOpacity(float opacity) { opacity_.push_back(opacity); }
    // A pop with nothing pushed is ignored, since pop_back on an empty vector is undefined. Each
    // push still needs its own pop, or the opacity of one element stays in force for whatever
    // draws next.
    void PopOpacity() {
        if (!opacity_.empty()) opacity_.pop_back();
    }

    litehtml::uint_ptr create_font(const litehtml::tchar_t* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override;
    // Nothing to free for a single font: the font engine keeps its fonts until Shutdown, and
    // handles may share one sized face.
    void delete_font(litehtml::uint_ptr) override {}
    int text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font) override;
    void draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                   litehtml::web_color color, const litehtml::position& pos) override;
    // 96 pixels and 72 points to the inch. Multiplying first keeps the precision, and the division
    // truncates: 12pt gives 1152 / 72 = 16, 10pt gives 960 / 72 = 13. Dividing first would turn
    // every size under 72pt into 0.
    int pt_to_px(int pt) const override { return pt * 96 / 72; }
    // In pixels, the same as 12pt through pt_to_px.
    int get_default_font_size() const override { return 16; }
    // Returns a bare pointer, so the text it points to must be stored somewhere that outlives the
    // call.
    const litehtml::tchar_t* get_default_font_name() const override;
    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override;
    void load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool redraw_on_ready) override;
    void get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, litehtml::size& sz) override;
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override;
    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& draw_pos,
                      bool root) override;
    // Captions, base URLs, anchor clicks and cursor changes have no effect here; the overrides
    // exist because the interface demands them.
    void set_caption(const litehtml::tchar_t*) override {}
    void set_base_url(const litehtml::tchar_t*) override {}
    void link(const std::shared_ptr<litehtml::document>& doc, const litehtml::element::ptr& el) override;
    void on_anchor_click(const litehtml::tchar_t*, const litehtml::element::ptr&) override {}
    void set_cursor(const litehtml::tchar_t*) override {}
    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override;
    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override;
    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool valid_x,
                  bool valid_y) override;
    void del_clip() override;
    void get_client_rect(litehtml::position& client) const override;
    std::shared_ptr<litehtml::element> create_element(const litehtml::tchar_t* tag, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>& doc) override;
    void get_media_features(litehtml::media_features& media) const override;
    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override;

private:
    struct Image {
        TextureHandle texture = 0;
        Vector2i size;
        bool used = false;
    };
    std::string ResolvePath(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl) const;
    // The reference points into images_. Adding other images to a std::map leaves it valid, but
    // erasing this entry does not.
    Image& EnsureImage(const std::string& path);
    void Fill(const litehtml::position& box, litehtml::web_color color);
    // Takes edges, whereas the overload above takes an origin and a size: x 10 with width 20 there
    // is left 10 and right 30 here.
    void Fill(const RectF& rect, litehtml::web_color color);
    void DrawImage(const litehtml::background_paint& bg);
    // Empty means no clip at all, which differs from an empty rectangle that would cut everything
    // away. DrawList::AddQuad takes the same form.
    std::optional<Rectanglei> CurrentClip() const;
    // The result is premultiplied, so fading has to scale red, green and blue along with alpha.
    ColourbPremultiplied Faded(litehtml::web_color color) const;

    Document& owner_;
    FontEngine& fonts_;
    RenderInterface& render_;
    std::filesystem::path base_;
    std::string defaultFamily_;
    Vector2i viewport_;
    // Not owned; null while there is no list to draw into.
    DrawList* list_ = nullptr;
    std::vector<Rectanglei> clips_;
    std::map<std::string, Image> images_;
    // Used as a stack, with the innermost element's value at the back.
    std::vector<float> opacity_;
    std::set<std::string> imported_;  // style sheets read so far, by canonical path
    std::string refusal_;
};

}  // namespace ui
