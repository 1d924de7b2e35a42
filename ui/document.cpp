/*
 * Owns one parsed document and carries it from markup to a compiled draw list, and delivers events
 * to its listeners. Parse builds the litehtml tree with a DrawContainer as its host; Update lays
 * the tree out and records it again only when the layout is dirty or the glyph atlas has changed.
 * Dispatch sends an event down from the root, to the target and back up, calling Notify for each
 * element on the way.
 */
#include "ui/document.h"

#include <litehtml.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "ui/context.h"
#include "ui/core_state.h"
#include "ui/draw_container.h"
#include "ui/rml_source.h"
#include "ui/style_limits.h"

namespace ui {

namespace {

// Depth first, testing an element before its children, which gives the first match in document
// order.
std::shared_ptr<litehtml::element> FindById(const std::shared_ptr<litehtml::element>& element, std::string_view id) {
    const char* value = element->get_attr("id");
    if (value && id == value) return element;
    for (size_t i = 0; i < element->get_children_count(); ++i)
        if (auto found = FindById(element->get_child(static_cast<int>(i)), id)) return found;
    return nullptr;
}

}  // namespace

// Goes from the element to its litehtml document, then to the container that hosts it, which knows
// its Document.
Document* OwnerDocument(const litehtml::element& element) {
    const std::shared_ptr<litehtml::document> document = element.get_document();
    if (!document) return nullptr;
    auto* container = dynamic_cast<DrawContainer*>(document->container());
    return container ? &container->Owner() : nullptr;
}

Document::Document(Context& context, std::string path) : context_(context), path_(std::move(path)) {}

Document::~Document() {
    detail::State& state = detail::GetState();
    if (state.render) list_.Release(*state.render);
    // The tree goes before the container, because litehtml keeps a plain pointer to the container
    // and calls it while being destroyed.
    html_.reset();
    container_.reset();
}

bool Document::Parse(const std::string& source, std::string& refusal) {
    detail::State& state = detail::GetState();
    if (!state.render) return false;
    container_ = std::make_unique<DrawContainer>(*this, state.fonts, *state.render,
                                                 std::filesystem::path(path_).parent_path());
    // The viewport is set before parsing because litehtml asks the container for the media
    // features while it builds the document.
    viewport_ = context_.GetDimensions();
    container_->SetViewport(viewport_);
    const std::string html = MapRmlToHtml(source);
    // Style elements are checked in the mapped text, before litehtml parses them.
    if (const std::string problem = StyleElementsProblem(html); !problem.empty()) {
        refusal = "Document '" + path_ + "' has a style element that " + problem;
        return false;
    }
    html_ = litehtml::document::createFromUTF8(html.c_str(), container_.get(), &state.html);
    // Linked and imported sheets are read by callbacks during the parse, so their refusal can only
    // be seen afterwards. One refused sheet discards the whole tree.
    if (!container_->Refusal().empty()) {
        refusal = container_->Refusal();
        html_.reset();
    }
    return html_ != nullptr;
}

Element Document::GetElementById(std::string_view id) const {
    if (!html_ || id.empty() || !html_->root()) return Element();
    return Element(FindById(html_->root(), id));
}

void Document::Update(Vector2i size) {
    detail::State& state = detail::GetState();
    if (!html_ || !state.render) return;
    if (size.x != viewport_.x || size.y != viewport_.y) {
        viewport_ = size;
        container_->SetViewport(size);
        // Media queries are evaluated again for the new viewport before layout, since they can
        // switch style rules on or off.
        html_->media_changed();
        layoutDirty_ = true;
    }
    GlyphAtlas& atlas = state.fonts.Atlas();
    // An atlas change alone forces a new recording but no new layout, because only texture
    // coordinates depend on the atlas.
    if (!layoutDirty_ && recordedGeneration_ == atlas.Generation()) return;
    if (layoutDirty_) {
        html_->render(std::max(viewport_.x, 1));
        ++layouts_;
        layoutDirty_ = false;
    }
    // Glyphs first met while drawing can grow the atlas and make earlier texture coordinates stale.
    for (int attempt = 0; attempt < 4; ++attempt) {
        // The generation is read before recording so that growth during it shows. If it goes from
        // 3 to 4, the first pass holds stale coordinates and a second starts at 4; when that adds
        // no glyphs, the loop ends. The earlier value is stored, so if the last attempt still grew
        // the atlas, the next Update records again.
        const unsigned generation = atlas.Generation();
        list_.Release(*state.render);
        container_->Record(*html_, list_);
        recordedGeneration_ = generation;
        if (generation == atlas.Generation()) break;
    }
    list_.Compile(*state.render);
}

std::shared_ptr<litehtml::element> Document::ElementAt(int x, int y) const {
    if (!html_ || !html_->root()) return nullptr;
    // Document and client coordinates are the same point, as documents are drawn at the origin
    // without scrolling.
    return html_->root()->get_element_by_point(x, y, x, y);
}

void Document::AddListener(const std::shared_ptr<litehtml::element>& element, const std::string& event,
                           EventListener* listener, bool capture) {
    listeners_.push_back(Listener{element, event, listener, capture, nextListenerId_++});
}

void Document::RemoveListener(const std::shared_ptr<litehtml::element>& element, const std::string& event,
                              EventListener* listener, bool capture) {
    // Element, event, listener and capture flag must all match, and one call removes one entry: a
    // listener added twice needs two removals.
    auto found = std::find_if(listeners_.begin(), listeners_.end(), [&](const Listener& l) {
        return l.listener == listener && l.capture == capture && l.event == event && l.element.lock() == element;
    });
    if (found != listeners_.end()) listeners_.erase(found);
}

bool Document::Notify(const std::shared_ptr<litehtml::element>& element, Event& event, bool capture, bool any) {
    // Listeners added while the event runs hear the next one; removed ones are not called.
    std::vector<std::pair<std::uint64_t, EventListener*>> due;
    // At the target, any is true and the capture flag is ignored, so both kinds of listener run in
    // the order they were added.
    for (const Listener& l : listeners_)
        if ((any || l.capture == capture) && l.event == event.type && l.element.lock() == element)
            due.emplace_back(l.id, l.listener);
    const Element current(element);
    event.current = &current;
    for (const auto& [id, listener] : due) {
        // Looks for the id, not the listener pointer: a listener removed during the event may be
        // gone, and one removed and added again has a new id and waits for the next event.
        const bool present =
            std::any_of(listeners_.begin(), listeners_.end(), [id = id](const Listener& l) { return l.id == id; });
        if (present) listener->ProcessEvent(event);
    }
    // The handle is local to this call, so the pointer must not outlive it.
    event.current = nullptr;
    // Stopping takes effect between elements; the remaining listeners of this element have still
    // run.
    return !event.stopped;
}

void Document::Dispatch(const std::shared_ptr<litehtml::element>& target, const std::string& type) {
    // The route is fixed before the first listener runs and holds shared ownership, so listeners
    // that change the tree neither alter it nor free its elements.
    std::vector<std::shared_ptr<litehtml::element>> path;  // target first, root last
    for (auto element = target; element; element = element->parent()) path.push_back(element);
    if (path.empty()) return;
    const Element targetHandle(target);
    Event event;
    event.type = type;
    event.target = &targetHandle;
    event.phase = EventPhase::Capture;
    // Counts down from the root and leaves out index 0, the target: with three entries it visits
    // 2, then 1.
    for (size_t i = path.size(); i-- > 1;)
        if (!Notify(path[i], event, true, false)) return;
    event.phase = EventPhase::Target;
    if (!Notify(path[0], event, false, true)) return;
    event.phase = EventPhase::Bubble;
    for (size_t i = 1; i < path.size(); ++i)
        if (!Notify(path[i], event, false, false)) return;
}

}  // namespace ui
