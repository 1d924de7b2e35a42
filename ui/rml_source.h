// Documents and style sheets written with the game-UI markup names, read as HTML and CSS.
#pragma once

#include <string>
#include <string_view>

namespace ui {

// The "rml" root element becomes "html"; "dp" lengths inside style blocks become pixels.
std::string MapRmlToHtml(std::string_view source);
// "dp" lengths become pixels.
std::string MapRcssToCss(std::string_view source);

// True for a link element's type that names a style sheet in the game-UI dialect.
bool IsRcssType(std::string_view type);

}  // namespace ui
