// Elements made for the layout engine so that drawing knows each element's opacity.
#pragma once

#include <litehtml.h>

#include <memory>

namespace ui {

class DrawContainer;

// The element the layout engine would make for the tag, drawing with the opacity of itself and
// its ancestors applied to everything it and its text draw; null for tags that draw nothing.
std::shared_ptr<litehtml::element> CreateFadedElement(const litehtml::tchar_t* tag,
                                                      const std::shared_ptr<litehtml::document>& document);

// The product of the "opacity" values of the element and its ancestors, 0 to 1.
float EffectiveOpacity(const litehtml::element& element);

}  // namespace ui
