// Elements of a loaded document and the listeners that hear their events.
#pragma once

#include <memory>
#include <string>

namespace litehtml {
class element;
}

namespace ui {

class Element;

enum class EventPhase { Capture, Target, Bubble };

struct Event {
    std::string type;
    EventPhase phase = EventPhase::Target;
    // Where the event happened and where it is now on its way to the root.
    const Element* target = nullptr;
    const Element* current = nullptr;
    bool stopped = false;
    void StopPropagation() { stopped = true; }
};

class EventListener {
public:
    virtual ~EventListener() = default;
    virtual void ProcessEvent(Event& event) = 0;
    virtual void OnAttach(Element&) {}
    virtual void OnDetach(Element&) {}
};

// A handle on a document element; it turns invalid once the element leaves its document.
class Element {
public:
    Element() = default;
    explicit Element(const std::shared_ptr<litehtml::element>& element) : element_(element) {}

    bool IsValid() const;
    std::string GetId() const;
    std::string GetTagName() const;
    Element GetParentNode() const;
    std::string GetAttribute(const std::string& name) const;
    void SetAttribute(const std::string& name, const std::string& value);
    // Replaces the element's children by the given markup.
    void SetInnerRML(const std::string& rml);
    // The text of the element and its descendants.
    std::string GetInnerText() const;
    // Border box in document pixels: left, top, right, bottom.
    bool GetBox(int& left, int& top, int& right, int& bottom) const;

    void AddEventListener(const std::string& event, EventListener* listener, bool inCapturePhase = false);
    void RemoveEventListener(const std::string& event, EventListener* listener, bool inCapturePhase = false);

    std::shared_ptr<litehtml::element> Lock() const { return element_.lock(); }
    bool operator==(const Element& other) const;

private:
    std::weak_ptr<litehtml::element> element_;
};

}  // namespace ui
