// State shared by the pieces of the document layer between Initialise and Shutdown.
#pragma once

#include <litehtml.h>

#include <memory>
#include <vector>

#include "ui/context.h"
#include "ui/font_engine.h"
#include "ui/render_interface.h"
#include "ui/system_interface.h"

namespace ui::detail {

struct State {
    RenderInterface* render = nullptr;
    SystemInterface* system = nullptr;
    bool initialised = false;
    FontEngine fonts;
    litehtml::context html;  // holds the default style sheet
    std::vector<std::unique_ptr<Context>> contexts;
};

State& GetState();

}  // namespace ui::detail
