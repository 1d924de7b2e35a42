// Game-UI names read as HTML and CSS; UTF-8 decoding of text.
#include <gtest/gtest.h>

#include "ui/font_engine.h"
#include "ui/rml_source.h"

namespace {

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
    EXPECT_TRUE(ui::IsRcssType("text/rcss"));
    EXPECT_TRUE(ui::IsRcssType("Text/RCSS"));
    EXPECT_FALSE(ui::IsRcssType("text/css"));
}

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
        for (size_t pos = 0; pos < c.text.size();) decoded += ui::NextCodepoint(c.text, pos);
        EXPECT_EQ(decoded, c.codepoints) << c.text;
    }
}

}  // namespace
