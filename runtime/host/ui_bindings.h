// Module functions bound to clicks on elements of the level's document.
#pragma once

#include <memory>

#include "KXAPI/KXAPI.h"
#include "ui/element.h"

namespace KXAPIHost {

// Calls one module function, with nothing of the event, whenever it hears an event.
class UIFunctionListener : public ui::EventListener {
public:
    explicit UIFunctionListener(KXAPI_UICallback function) : function_(function) {}
    void ProcessEvent(ui::Event&) override {
        if (function_) function_();
    }

private:
    KXAPI_UICallback function_;
};

// One binding: the element (a handle, not owning) and its listener (owned).
struct UIBinding {
    ui::Element element;
    std::unique_ptr<UIFunctionListener> listener;
};

}  // namespace KXAPIHost
