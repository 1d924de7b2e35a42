/*
 * Wraps litehtml's element classes so that each one tells the container its opacity while it
 * draws. CreateFadedElement picks the base class for a tag, and Faded overrides the two drawing
 * calls to open an OpacityScope around the engine's own code. The scope pushes the value from
 * EffectiveOpacity and pops it when the call returns.
 */
#include "ui/faded_element.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <litehtml/el_anchor.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_para.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_tr.h>

#include "ui/draw_container.h"

namespace ui {

namespace {

// Sets the container's opacity to the element's while the element draws.
class OpacityScope {
public:
    // The cast gives null for a container of another type, and then both push and pop are skipped,
    // which keeps them paired.
    explicit OpacityScope(const litehtml::element& element) {
        const auto document = element.get_document();
        container_ = document ? dynamic_cast<DrawContainer*>(document->container()) : nullptr;
        if (container_) container_->PushOpacity(EffectiveOpacity(element));
    }
    ~OpacityScope() {
        if (container_) container_->PopOpacity();
    }
    // A copy would pop the same opacity a second time.
    OpacityScope(const OpacityScope&) = delete;
    OpacityScope& operator=(const OpacityScope&) = delete;

private:
    DrawContainer* container_ = nullptr;
};

template <class Base>
class Faded final : public Base {
public:
    explicit Faded(const std::shared_ptr<litehtml::document>& document) : Base(document) {}

    void draw(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip) override {
        OpacityScope scope(*this);
        Base::draw(hdc, x, y, clip);
    }
    // The engine can paint children without going through draw, so this call needs a scope of its
    // own. When the scopes nest, each pushes a value that already includes the ancestors.
    void draw_children(litehtml::uint_ptr hdc, int x, int y, const litehtml::position* clip,
                       litehtml::draw_flag flag, int zindex) override {
        OpacityScope scope(*this);
        Base::draw_children(hdc, x, y, clip, flag, zindex);
    }
};

template <class Base>
std::shared_ptr<litehtml::element> Make(const std::shared_ptr<litehtml::document>& document) {
    return std::make_shared<Faded<Base>>(document);
}

}  // namespace

float EffectiveOpacity(const litehtml::element& element) {
    float opacity = 1;
    for (const litehtml::element* e = &element; e; e = e->parent().get()) {
        // Passing false asks for the element's own value without inheritance; an inherited value
        // would be multiplied in once more at each level.
        const char* value = e->get_style_property("opacity", false, nullptr);
        if (!value) continue;
        char* end = nullptr;
        const double v = std::strtod(value, &end);
        // Text that does not start with a number counts as opacity 1.
        if (end == value) continue;
        // For "50%" strtod stops at the percent sign with v = 50, which becomes 0.5; inside a
        // parent of "0.5" the product is 0.25. Values such as "150%" are held to 1.
        opacity *= static_cast<float>(std::clamp(*end == '%' ? v / 100 : v, 0.0, 1.0));
    }
    return opacity;
}

// The comparison is case-sensitive, so tags must arrive in lower case to get their special class.
// Null tells the engine to create the element itself.
std::shared_ptr<litehtml::element> CreateFadedElement(const litehtml::tchar_t* tag,
                                                      const std::shared_ptr<litehtml::document>& document) {
    // The same element kinds the layout engine makes for these tags.
    const auto is = [&](const char* name) { return std::strcmp(tag, name) == 0; };
    if (is("br")) return Make<litehtml::el_break>(document);
    if (is("p")) return Make<litehtml::el_para>(document);
    if (is("img")) return Make<litehtml::el_image>(document);
    if (is("table")) return Make<litehtml::el_table>(document);
    if (is("td") || is("th")) return Make<litehtml::el_td>(document);
    if (is("tr")) return Make<litehtml::el_tr>(document);
    if (is("a")) return Make<litehtml::el_anchor>(document);
    if (is("body")) return Make<litehtml::el_body>(document);
    if (is("div")) return Make<litehtml::el_div>(document);
    if (is("font")) return Make<litehtml::el_font>(document);
    // Elements with roles of their own that draw nothing stay the engine's.
    if (is("link") || is("title") || is("style") || is("script") || is("base")) return nullptr;
    return Make<litehtml::html_tag>(document);
}

}  // namespace ui
