/*
 * Implements the element handle on top of litehtml's element tree. Each method first locks the
 * weak pointer, so a handle whose element is gone yields empty results or does nothing. Methods
 * that change the element or its listeners also need the owning Document, and the changes to
 * attributes and content end by marking its layout dirty.
 */
#include "ui/element.h"

#include <litehtml.h>

#include <string>

#include "ui/document.h"
#include "ui/nesting.h"
#include "ui/rml_source.h"
#include "ui/system_interface.h"

namespace ui {

// A live pointer is not enough, since someone else may still hold an element that was taken out of
// the tree. The climb through the parents must therefore end at the document's root.
bool Element::IsValid() const {
    auto element = element_.lock();
    if (!element || !OwnerDocument(*element)) return false;
    auto top = element;
    while (auto parent = top->parent()) top = parent;
    return top == element->get_document()->root();
}

// Two empty or expired handles do not compare equal, not even a handle with itself.
bool Element::operator==(const Element& other) const {
    auto a = element_.lock();
    return a && a == other.element_.lock();
}

std::string Element::GetId() const { return GetAttribute("id"); }

std::string Element::GetTagName() const {
    auto element = element_.lock();
    const char* tag = element ? element->get_tagName() : nullptr;
    return tag ? tag : "";
}

Element Element::GetParentNode() const {
    auto element = element_.lock();
    return element ? Element(element->parent()) : Element();
}

// A missing attribute, an empty one and an expired handle all give the empty string.
std::string Element::GetAttribute(const std::string& name) const {
    auto element = element_.lock();
    const char* value = element ? element->get_attr(name.c_str()) : nullptr;
    return value ? value : "";
}

void Element::SetAttribute(const std::string& name, const std::string& value) {
    auto element = element_.lock();
    Document* document = element ? OwnerDocument(*element) : nullptr;
    if (!document) return;
    element->set_attr(name.c_str(), value.c_str());
    // Attributes such as "src" are read when the element parses them; then its style follows.
    element->parse_attributes();
    element->parse_styles(true);
    document->MarkLayoutDirty();
}

void Element::SetInnerRML(const std::string& rml) {
    auto element = element_.lock();
    Document* document = element ? OwnerDocument(*element) : nullptr;
    auto html = element ? element->get_document() : nullptr;
    if (!document || !html) return;
    int depth = 0;
    // Counts the element itself too, so one with two ancestors has depth 3 and leaves
    // kMaxNestingDepth - 3 levels for the markup.
    for (auto e = element; e; e = e->parent()) ++depth;
    if (depth + NestingDepth(rml, kMaxNestingDepth) > kMaxNestingDepth) {
        Log(LogType::Error, "Markup for element '" + GetId() + "' nests elements deeper than " +
                                std::to_string(kMaxNestingDepth) + " levels");
        return;
    }
    // The old children go only after the depth check, so refused markup leaves the content as it
    // was. Empty markup just clears the element.
    element->clearRecursive();
    if (!rml.empty()) html->append_children_from_utf8(*element, MapRmlToHtml(rml).c_str());
    document->MarkLayoutDirty();
}

std::string Element::GetInnerText() const {
    auto element = element_.lock();
    std::string text;
    if (element) element->get_text(text);
    return text;
}

bool Element::GetBox(int& left, int& top, int& right, int& bottom) const {
    auto element = element_.lock();
    if (!element) return false;
    // The placement is the content box, and adding paddings and borders grows it outwards. Content
    // at x = 20, 100 wide, with padding 5 and border 1 on both sides, gives left 14 and right 126.
    litehtml::position pos = element->get_placement();
    pos += element->get_paddings();
    pos += element->get_borders();
    left = pos.left();
    top = pos.top();
    right = pos.right();
    bottom = pos.bottom();
    return true;
}

// OnAttach runs once per call, after registration, so a listener added for two events hears it
// twice. The listener is passed as a raw pointer.
void Element::AddEventListener(const std::string& event, EventListener* listener, bool inCapturePhase) {
    auto element = element_.lock();
    Document* document = element ? OwnerDocument(*element) : nullptr;
    if (!document || !listener) return;
    document->AddListener(element, event, listener, inCapturePhase);
    listener->OnAttach(*this);
}

void Element::RemoveEventListener(const std::string& event, EventListener* listener, bool inCapturePhase) {
    auto element = element_.lock();
    Document* document = element ? OwnerDocument(*element) : nullptr;
    if (!document || !listener) return;
    document->RemoveListener(element, event, listener, inCapturePhase);
    listener->OnDetach(*this);
}

}  // namespace ui
