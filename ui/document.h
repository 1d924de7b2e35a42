// One loaded document: its element tree, layout, drawing and event listeners.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/draw_list.h"
#include "ui/element.h"
#include "ui/render_interface.h"

namespace litehtml {
class document;
class element;
}  // namespace litehtml

namespace ui {

class Context;
class DrawContainer;

class Document {
public:
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    void Show() { visible_ = true; }
    void Hide() { visible_ = false; }
    bool IsVisible() const { return visible_; }

    // The first element in document order with that id; an invalid handle when there is none.
    Element GetElementById(std::string_view id) const;
    const std::string& GetSourceURL() const { return path_; }
    Context& GetContext() { return context_; }
    // Layout passes made so far; layout runs only after a change.
    std::uint64_t LayoutCount() const { return layouts_; }

private:
    friend class Context;
    friend class Element;
    struct Listener {
        std::weak_ptr<litehtml::element> element;
        std::string event;
        EventListener* listener = nullptr;
        bool capture = false;
        std::uint64_t id = 0;
    };

    Document(Context& context, std::string path);
    // False when the markup cannot be parsed, or with refusal set when a style sheet of the
    // document breaks the limits of ui/style_limits.h.
    bool Parse(const std::string& source, std::string& refusal);
    void MarkLayoutDirty() { layoutDirty_ = true; }
    void Update(Vector2i size);
    void Render(RenderInterface& render, TextureHandle atlas) const { list_.Render(render, atlas); }
    std::shared_ptr<litehtml::element> ElementAt(int x, int y) const;
    void Dispatch(const std::shared_ptr<litehtml::element>& target, const std::string& type);
    void AddListener(const std::shared_ptr<litehtml::element>& element, const std::string& event,
                     EventListener* listener, bool capture);
    void RemoveListener(const std::shared_ptr<litehtml::element>& element, const std::string& event,
                        EventListener* listener, bool capture);
    // Runs the listeners of one element for one phase; false once propagation was stopped.
    bool Notify(const std::shared_ptr<litehtml::element>& element, Event& event, bool capture, bool any);

    Context& context_;
    std::string path_;
    std::unique_ptr<DrawContainer> container_;
    std::shared_ptr<litehtml::document> html_;
    DrawList list_;
    Vector2i viewport_;
    bool visible_ = false;
    bool layoutDirty_ = true;
    unsigned recordedGeneration_ = ~0u;
    std::uint64_t layouts_ = 0;
    std::vector<Listener> listeners_;
    std::uint64_t nextListenerId_ = 1;
};

// The document an element belongs to; null once the element has left it.
Document* OwnerDocument(const litehtml::element& element);

}  // namespace ui
