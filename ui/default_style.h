// The style every document starts from, before its own style sheets.
#pragma once

namespace ui {

extern const char* const kDefaultStyleSheet;

}  // namespace ui
