// Documents and style sheets written with the game-UI markup names, read as HTML and CSS.
#pragma once

#include <string>
#include <string_view>

namespace ui {

// The "rml" root element becomes "html"; style blocks and style attributes are mapped as below.
std::string MapRmlToHtml(std::string_view source);
// A style sheet: every declaration block mapped as by MapRcssDeclarations.
std::string MapRcssToCss(std::string_view source);
// Declarations: "dp" lengths become pixels; border shorthands without a style keyword and border
// widths on their own draw solid borders; "decorator: image(path)" stretches the image over the
// element's padding box.
std::string MapRcssDeclarations(std::string_view declarations);

// True for a link element's type that names a style sheet in the game-UI dialect.
bool IsRcssType(std::string_view type);

}  // namespace ui
