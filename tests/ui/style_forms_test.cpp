// Style forms that game UI documents are written in draw the same picture as the HTML/CSS form
// of the same document.
#include "ui_fixture.h"

namespace uitest {
namespace {

// One document written twice. Both versions must draw the same picture, so a new form needs only a
// new entry in the table.
struct Form {
    const char* name;
    const char* style;  // game-UI style sheet
    const char* body;   // game-UI markup
    const char* css;    // the same in HTML/CSS
    const char* html;
};

// The expected side spells out what the game-UI side leaves implicit, such as "solid" for a border
// without a style. In the opacity entry the inner box has 0.5 of its own inside a parent at 0.5,
// so its colour is written with alpha 0.5 * 0.5 = 0.25. Each element is thus blended with its own
// product, not as one faded group.
const Form kForms[] = {
    {"dp lengths in a style attribute", "",
     R"(<div style="width: 100dp; height: 40.5dp; margin: 10dp 0dp 0dp 20dp; background-color: #ff8000;"></div>)", "",
     R"(<div style="width: 100px; height: 40.5px; margin: 10px 0px 0px 20px; background-color: #ff8000;"></div>)"},
    {"border with width and colour only", "#b { width: 100dp; height: 40dp; border: 8dp #ff8000; }",
     R"(<div id="b"></div>)", "#b { width: 100px; height: 40px; border: 8px solid #ff8000; }",
     R"(<div id="b"></div>)"},
    {"one border side with width and colour", "#b { width: 100px; height: 40px; border-left: 5dp #00ff00; }",
     R"(<div id="b"></div>)", "#b { width: 100px; height: 40px; border-left: 5px solid #00ff00; }",
     R"(<div id="b"></div>)"},
    {"border-width and border-color on their own",
     "#b { width: 100px; height: 40px; border-width: 6dp 2dp; } #b { border-color: #00ff00; }", R"(<div id="b"></div>)",
     "#b { width: 100px; height: 40px; border: solid #00ff00; border-width: 6px 2px; }", R"(<div id="b"></div>)"},
    {"image decorator", "#d { width: 120px; height: 40px; padding: 5px; decorator: image( pic.ppm ); }",
     R"(<div id="d"></div>)",
     "#d { width: 120px; height: 40px; padding: 5px; background-image: url(pic.ppm); background-size: 100% 100%; "
     "background-repeat: no-repeat; }",
     R"(<div id="d"></div>)"},
    {"opacity of an element and its descendants",
     "#o { opacity: 0.5; width: 200px; height: 80px; background-color: #ff8000; color: #ffffff; font-size: 30px; } "
     "#i { opacity: 50%; width: 50px; height: 20px; background-color: #00ff00; }",
     R"(<div id="o">Text<div id="i"></div></div>)",
     "#o { width: 200px; height: 80px; background-color: rgba(255, 128, 0, 0.5); color: rgba(255, 255, 255, 0.5); "
     "font-size: 30px; } #i { width: 50px; height: 20px; background-color: rgba(0, 255, 0, 0.25); }",
     R"(<div id="o">Text<div id="i"></div></div>)"},
    {"no default margins or sizes", "body { color: #ffffff; } ",
     R"(<h1>Title</h1><p>Para</p><ul><li>item</li></ul><table><tr><td>cell</td></tr></table>)",
     "body { color: #ffffff; } ", R"(<div>Title</div><div>Para</div><div>item</div><div>cell</div>)"},
};

// Adds a way to turn document text into a full copy of the drawn pixels, so that two documents can
// be compared after both are gone.
class StyleForms : public UiTest {
protected:
    std::vector<Rgba> Picture(const std::string& document) {
        ui::Document* loaded = Load(document);
        EXPECT_NE(loaded, nullptr);
        // ASSERT macros cannot be used in a function that returns a value, so a failed load is
        // recorded above and gives an empty picture.
        if (!loaded) return {};
        Frame();
        std::vector<Rgba> pixels;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) pixels.push_back(render->Pixel(x, y));
        // Without this the next document would be drawn over this one, as the context draws all
        // its visible documents.
        context->UnloadDocument(loaded);
        return pixels;
    }
};

TEST_F(StyleForms, EachFormDrawsItsHtmlCssPicture) {
    // 2 x 1: blue then green.
    WritePpm((dir / "pic.ppm").string(), 2, 1, {Rgba{0, 0, 255, 255}, Rgba{0, 255, 0, 255}});
    // Both versions run in the same context one after the other, and the trace adds the form's
    // name to each failure message.
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        const std::vector<Rgba> game = Picture(std::string("<rml><head><style>") + form.style +
                                               "</style></head><body>" + form.body + "</body></rml>");
        // Must come before the second Picture call, whose ReadBack replaces the pixels being
        // saved. The number is the form's place in the table, so the third form goes to ui_form_2.
        SaveShot(std::string("ui_form_") + std::to_string(&form - kForms));
        const std::vector<Rgba> html = Picture(std::string("<html><head><style>") + form.css +
                                               "</style></head><body>" + form.html + "</body></html>");
        ASSERT_EQ(game.size(), html.size());
        // Two empty pictures would match, so drawn counts pixels that differ from the black clear
        // colour and proves that something was there to compare.
        size_t drawn = 0, differ = 0;
        for (size_t i = 0; i < game.size(); ++i) {
            if (game[i].r || game[i].g || game[i].b) ++drawn;
            // Allows 2 steps in each colour channel, since the two forms may round their blending
            // differently.
            if (!Near(game[i], html[i].r, html[i].g, html[i].b, 2)) ++differ;
        }
        EXPECT_GT(drawn, 100u) << "the game-UI form draws nothing";
        EXPECT_EQ(differ, 0u);
    }
}

// Without a document style the text of a heading and of a paragraph is as large as body text,
// starts at the top-left corner and follows the line above without a gap.
TEST_F(StyleForms, HeadingsAndParagraphsHaveNoDefaultSizesOrMargins) {
    ui::Document* document = Load(R"(<rml><body><h1 id="h">Title</h1><p id="p">Para</p><div id="d">Div</div>
        </body></rml>)");
    ASSERT_NE(document, nullptr);
    Frame();
    int left, top, right, bottom;
    ASSERT_TRUE(document->GetElementById("h").GetBox(left, top, right, bottom));
    EXPECT_EQ(left, 0);
    EXPECT_EQ(top, 0);
    // The heading's height is the unit for the rest, so no font size is written into the test.
    // With a height of 20 the paragraph must span 20 to 40 and the div must start at 40; a default
    // margin or a larger heading would break one of these.
    const int line = bottom - top;
    ASSERT_TRUE(document->GetElementById("p").GetBox(left, top, right, bottom));
    EXPECT_EQ(top, line);
    EXPECT_EQ(bottom - top, line);
    ASSERT_TRUE(document->GetElementById("d").GetBox(left, top, right, bottom));
    EXPECT_EQ(top, 2 * line);
}

}  // namespace
}  // namespace uitest
