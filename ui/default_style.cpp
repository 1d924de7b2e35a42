#include "ui/default_style.h"

namespace ui {

// The block and inline roles of the usual tags and nothing else: game UI documents get no
// margins, paddings, spacings or font sizes that they do not ask for.
const char* const kDefaultStyleSheet = R"css(
html, body, div, p, form, header, footer, section, article, nav, main, aside,
h1, h2, h3, h4, h5, h6, ul, ol, dl, dt, dd, blockquote, pre, hr, center { display: block; }
head, style, script, link, meta, title, template { display: none; }
img, button, input, select, textarea { display: inline-block; }
li { display: list-item; }
table { display: table; border-spacing: 0; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
td, th { display: table-cell; }
caption { display: table-caption; }
html, body { margin: 0; padding: 0; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
b, strong { font-weight: bold; }
i, em { font-style: italic; }
u { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
pre { white-space: pre; }
center { text-align: center; }
)css";

}  // namespace ui
