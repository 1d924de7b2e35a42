// Game-UI names read as HTML and CSS; UTF-8 decoding of text.
#include <gtest/gtest.h>

#include "ui/font_engine.h"
#include "ui/nesting.h"
#include "ui/rml_source.h"

namespace {

// Compares whole output strings, so spacing and letter case outside the mapped names must survive
// as well. Lengths change only within style sheets and style attributes: "10dp" in a paragraph
// stays text, and "2dpi" is a different unit.
TEST(RmlSource, NamesMapToHtmlAndCss) {
    struct Case {
        const char* rml;
        const char* html;
    };
    const Case cases[] = {
        {"<rml><body/></rml>", "<html><body/></html>"},
        {"<RML lang=\"en\"></Rml>", "<html lang=\"en\"></html>"},
        {"<rmlx>rml</rmlx>", "<rmlx>rml</rmlx>"},
        {"<style>div { width: 10dp; margin: 1.5dp 0dp; }</style><p>10dp</p>",
         "<style>div { width: 10px; margin: 1.5px 0px; }</style><p>10dp</p>"},
        {"<style>#dpad { x: 2dpi; }</style>", "<style>#dpad { x: 2dpi; }</style>"},
        {"<style>a{width:3dp}", "<style>a{width:3px}"},
        {"<style", "<style"},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::MapRmlToHtml(c.rml), c.html) << c.rml;
    EXPECT_EQ(ui::MapRcssToCss("a { top: 4dp; } .dp { left: 2dp }"), "a { top: 4px; } .dp { left: 2px }");
    // Here the rml field holds a bare style sheet and html the expected CSS. A border with width
    // and colour gains "solid", because CSS draws no border without a style. One that names
    // "dashed" keeps it, and a lone border-width gets its style appended at the end of the rule.
    const Case sheets[] = {
        {"a { border: 2dp #f00 }", "a { border: 2px #f00 solid }"},
        {"a { border: 2dp dashed #f00 }", "a { border: 2px dashed #f00 }"},
        {"a{border-top:1dp red !important}", "a{border-top:1px red solid !important}"},
        {"a { border: none; border-width: 3dp }", "a { border: none; border-width: 3px ;border-style:solid}"},
        {"a { border-left-width: 1dp }", "a { border-left-width: 1px ;border-left-style:solid}"},
        {"a { decorator: image( 'x y.png' ); }",
         "a {background-image:url(\"x y.png\");background-size:100% 100%;background-repeat:no-repeat; }"},
        {"a { decorator: tiled-horizontal(l, c, r) }", "a { decorator: tiled-horizontal(l, c, r) }"},
        {"@media (min-width: 600dp) { a { border: 1dp blue } }",
         "@media (min-width: 600px) { a { border: 1px blue solid } }"},
        {"a { background: url('b;{c}.png') } /* border: 1dp red */",
         "a { background: url('b;{c}.png') } /* border: 1px red */"},
    };
    for (const Case& c : sheets) EXPECT_EQ(ui::MapRcssToCss(c.rml), c.html) << c.rml;
    // Only the attribute named exactly "style" is mapped; "data-style" and the text keep their dp.
    EXPECT_EQ(ui::MapRmlToHtml("<div id=\"a\" style=\"width: 5dp; border: 1dp #fff\"/><p data-style='x: 1dp'>2dp</p>"),
              "<div id=\"a\" style=\"width: 5px; border: 1px #fff solid\"/><p data-style='x: 1dp'>2dp</p>");
    EXPECT_TRUE(ui::IsRcssType("text/rcss"));
    EXPECT_TRUE(ui::IsRcssType("Text/RCSS"));
    EXPECT_FALSE(ui::IsRcssType("text/css"));
}

// The result is the greatest number of elements open at once. Void tags such as br add nothing,
// but a self-closed span counts as open, so a div around it gives 2. A new li closes the one
// before it, so three in a ul also give 2. Stray end tags, comments and script text leave the
// count alone.
TEST(RmlSource, NestingDepthCountsOpenElementsAsWritten) {
    struct Case {
        std::string markup;
        int depth;
    };
    const Case cases[] = {
        {"", 0},
        {"text only", 0},
        {"<rml><body><div><p>a</p></div></body></rml>", 4},
        {"<div><br><img src='a.png'><hr/><input type=\"text\"></div>", 1},
        {"<div a='>'><span/></div>", 2},
        {"<ul><li>a<li>b<li>c</ul>", 2},
        {"<div><div><span></div></div><div>", 3},
        {"<div><!-- <div><div><div> --></div>", 1},
        {"<style>div > div { }</style><script>if (a<b) { '<div>' }</script><div>", 1},
        {"<!DOCTYPE html><html><body></body></html>", 2},
        {"<div></span></p><div>", 2},
        {"<div><div", 1},
        {"a < b <div>", 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::NestingDepth(c.markup), c.depth) << c.markup;
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<div>";
    // The result is capped at one above the limit, which is enough for a caller that tests for
    // "greater than"; a limit of 10 gives 11.
    EXPECT_EQ(ui::NestingDepth(deep), ui::kMaxNestingDepth + 1);
    EXPECT_EQ(ui::NestingDepth(deep, 10), 11);
}

// A broken sequence yields one U+FFFD for each byte: E2 82 lacks its third byte and gives two.
// Complete, E2 82 AC gives 0x2000 + 0x80 + 0x2C = U+20AC.
TEST(RmlSource, Utf8DecodesAndReplacesBrokenSequences) {
    struct Case {
        std::string text;
        std::u32string codepoints;
    };
    const Case cases[] = {
        {"Az", U"Az"},
        {"\xC3\xA9", U"\u00E9"},
        {"\xE2\x82\xAC!", U"\u20AC!"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xC3", U"\uFFFD"},
        {"\xE2\x82", U"\uFFFD\uFFFD"},
        {"\xFFx", U"\uFFFDx"},
        {"\x80", U"\uFFFD"},
    };
    for (const Case& c : cases) {
        std::u32string decoded;
        // NextCodepoint moves pos itself and must advance on broken input too, or this loop would
        // not end.
        for (size_t pos = 0; pos < c.text.size();) decoded += ui::NextCodepoint(c.text, pos);
        EXPECT_EQ(decoded, c.codepoints) << c.text;
    }
}

}  // namespace
