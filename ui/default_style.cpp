#include "ui/default_style.h"

namespace ui {

// Block and inline roles of the usual tags; no page margins, since documents are game overlays.
const char* const kDefaultStyleSheet = R"css(
html, body, div, p, form, header, footer, section, article, nav, main, aside,
h1, h2, h3, h4, h5, h6, ul, ol, dl, dt, dd, blockquote, pre, hr, center { display: block; }
head, style, script, link, meta, title, template { display: none; }
img, button, input, select, textarea { display: inline-block; }
li { display: list-item; }
table { display: table; border-spacing: 2px; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; }
caption { display: table-caption; }
html, body { margin: 0; padding: 0; }
p, ul, ol, dl, blockquote { margin-top: 1em; margin-bottom: 1em; }
ul, ol { padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.83em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 1em 0; font-weight: bold; }
h4, h5, h6, b, strong, th { font-weight: bold; }
i, em { font-style: italic; }
u { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
pre { white-space: pre; }
center { text-align: center; }
)css";

}  // namespace ui
