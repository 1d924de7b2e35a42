// Documents laid out and drawn through a real GL render interface, checked pixel by pixel.
#include "ui/nesting.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

// Loads small RML documents, runs frames through the GL test renderer and compares element boxes
// with the pixels drawn there. A test writes the files its document names, calls Load, then Frame,
// and only then asks BoxOf for positions and render for colours, since both come from the last
// frame. Sample points are mostly worked out from the boxes, so they move with the layout. Other
// tests replace content, count layouts and draws, or feed input at and beyond the limits.
struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// A failed GetBox fails the test but still returns, with whatever the box then holds. Widths are
// taken as right minus left, so right and bottom lie one past the last pixel.
Box BoxOf(const ui::Element& element) {
    Box b;
    EXPECT_TRUE(element.GetBox(b.left, b.top, b.right, b.bottom));
    return b;
}

class DocumentDraw : public UiTest {
protected:
    void WriteImages() {
        // 2 x 1: blue then green; drawn stretched, so each half keeps its colour.
        WritePpm((dir / "pic.ppm").string(), 2, 1, {Rgba{0, 0, 255, 255}, Rgba{0, 255, 0, 255}});
        // Yellow is in neither half of pic.ppm, so a stale texture can't pass for this one.
        WritePpm((dir / "other.ppm").string(), 1, 1, {Rgba{255, 255, 0, 255}});
    }
};

constexpr const char* kDocument = R"(<rml>
<head>
  <link type="text/rcss" href="look.rcss"/>
  <style> #label { font-size: 40dp; color: #ffffff; } </style>
</head>
<body>
  <div id="box"></div>
  <div id="label">HELLO</div>
  <img id="pic" src="pic.ppm"/>
  <div id="clip"><div id="wide"></div></div>
</body>
</rml>)";

// #wide is larger than #clip in both directions, so clipping can be checked to the right and
// below.
constexpr const char* kStyle = R"(
#box { width: 100dp; height: 40dp; margin-left: 20dp; background-color: #ff0000; }
#pic { width: 80px; height: 20px; }
#clip { width: 50px; height: 20px; overflow: hidden; margin-top: 10px; }
#wide { width: 300px; height: 60px; background-color: #00ff00; }
)";

TEST_F(DocumentDraw, BoxTextAndImageAppearAtTheirLaidOutPlaces) {
    WriteImages();
    Write("look.rcss", kStyle);
    ui::Document* document = Load(kDocument);
    ASSERT_NE(document, nullptr);
    Frame();
    SaveShot("ui_box_text_image");

    const Box box = BoxOf(document->GetElementById("box"));
    EXPECT_EQ(box.left, 20);
    EXPECT_EQ(box.right - box.left, 100);
    EXPECT_EQ(box.bottom - box.top, 40);
    // The box spans x 20 to 120: the samples fall at 70 in its middle, and at 15 and 125 on the
    // black background.
    EXPECT_TRUE(Near(render->Pixel((box.left + box.right) / 2, (box.top + box.bottom) / 2), 255, 0, 0));
    EXPECT_TRUE(Near(render->Pixel(box.left - 5, (box.top + box.bottom) / 2), 0, 0, 0));
    EXPECT_TRUE(Near(render->Pixel(box.right + 5, (box.top + box.bottom) / 2), 0, 0, 0));

    // Text: white glyph pixels inside the label's box, none beyond the text's end.
    const Box label = BoxOf(document->GetElementById("label"));
    EXPECT_GE(label.top, box.bottom);
    bool white = false;
    // Stops at the first near-white pixel; the tolerance of 40 allows for glyph edges that are
    // blended.
    for (int y = label.top; y < label.bottom && !white; ++y)
        for (int x = 0; x < 150 && !white; ++x) white = Near(render->Pixel(x, y), 255, 255, 255, 40);
    EXPECT_TRUE(white) << "no text pixels in the label";
    for (int y = label.top; y < label.bottom; ++y) ASSERT_TRUE(Near(render->Pixel(300, y), 0, 0, 0));

    const Box pic = BoxOf(document->GetElementById("pic"));
    EXPECT_EQ(pic.right - pic.left, 80);
    EXPECT_GE(pic.top, label.bottom);
    const int midY = (pic.top + pic.bottom) / 2;
    // In an image 80 wide each colour fills 40 pixels, so x 10 and x 70 are far from the seam
    // where scaling may blend them.
    EXPECT_TRUE(Near(render->Pixel(pic.left + 10, midY), 0, 0, 255, 40));
    EXPECT_TRUE(Near(render->Pixel(pic.right - 10, midY), 0, 255, 0, 40));

    // The wide child is cut at its overflow-hidden parent.
    const Box clip = BoxOf(document->GetElementById("clip"));
    EXPECT_TRUE(Near(render->Pixel(clip.left + 25, clip.top + 10), 0, 255, 0));
    // Uncut, the 300 x 60 child would cover both points: this one is 70 from its left edge, the
    // next 40 below its top.
    EXPECT_TRUE(Near(render->Pixel(clip.right + 20, clip.top + 10), 0, 0, 0));
    EXPECT_TRUE(Near(render->Pixel(clip.left + 25, clip.bottom + 20), 0, 0, 0));
}

TEST_F(DocumentDraw, NewSrcShowsTheNewImage) {
    WriteImages();
    Write("look.rcss", kStyle);
    ui::Document* document = Load(kDocument);
    ASSERT_NE(document, nullptr);
    Frame();
    ui::Element pic = document->GetElementById("pic");
    const Box before = BoxOf(pic);
    pic.SetAttribute("src", (dir / "other.ppm").string());
    EXPECT_EQ(pic.GetAttribute("src"), (dir / "other.ppm").string());
    Frame();
    const Box after = BoxOf(pic);
    // The style sheet fixes the image at 80 x 20, so a picture of another size must not move it.
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_TRUE(Near(render->Pixel(after.left + 10, (after.top + after.bottom) / 2), 255, 255, 0, 40));
    EXPECT_EQ(render->loaded.back(), (dir / "other.ppm").string());
}

TEST_F(DocumentDraw, InnerMarkupIsReplacedAndLaidOutAgain) {
    ui::Document* document = Load(R"(<rml><body><div id="slot" style="color:#ffffff;font-size:30px">old</div>
        <div id="below" style="height:10px;background-color:#0000ff"></div></body></rml>)");
    ASSERT_NE(document, nullptr);
    Frame();
    ui::Element slot = document->GetElementById("slot");
    // The top of #below serves as a gauge for the height of #slot above it.
    const Box oneLine = BoxOf(document->GetElementById("below"));

    slot.SetInnerRML("<div id=\"a\">first</div><div id=\"b\">second</div>");
    Frame();
    EXPECT_TRUE(document->GetElementById("a").IsValid());
    EXPECT_EQ(slot.GetInnerText(), "firstsecond");
    const Box twoLines = BoxOf(document->GetElementById("below"));
    EXPECT_GT(twoLines.top, oneLine.top);
    EXPECT_TRUE(Near(render->Pixel(5, twoLines.top + 5), 0, 0, 255));

    // Taken before the next replacement, to show that a handle to a removed element turns invalid.
    ui::Element a = document->GetElementById("a");
    slot.SetInnerRML("&lt;b&gt;&amp;");
    Frame();
    EXPECT_FALSE(a.IsValid());
    EXPECT_EQ(slot.GetInnerText(), "<b>&");
    EXPECT_EQ(BoxOf(document->GetElementById("below")).top, oneLine.top);
}

TEST_F(DocumentDraw, LayoutRunsOnlyAfterAChange) {
    ui::Document* document = Load("<rml><body><div id=\"x\">text</div></body></rml>");
    ASSERT_NE(document, nullptr);
    Frame();
    const auto settled = document->LayoutCount();
    Frame();
    Frame();
    EXPECT_EQ(document->LayoutCount(), settled);
    // A new surface width must trigger layout though the document is unchanged.
    context->SetDimensions(ui::Vector2i{kWidth - 100, kHeight});
    Frame();
    EXPECT_GT(document->LayoutCount(), settled);
}

TEST_F(DocumentDraw, UnreadableDocumentGivesNoDocument) {
    EXPECT_EQ(context->LoadDocument((dir / "missing.rml").string()), nullptr);
    // On Linux a folder can be opened like a file and fails only when it is read.
    EXPECT_EQ(context->LoadDocument(dir.string()), nullptr);
}

// Boxes, borders and labels of many elements share a few draws, and what is drawn later still
// covers what was drawn before it.
TEST_F(DocumentDraw, ManyElementsShareFewDrawsInTheirPaintingOrder) {
    std::string rml = R"(<rml><head><style>
        .cell { display: inline-block; width: 60px; height: 20px; margin: 2px; background-color: #204080;
                color: #ffffff; font-size: 12px; border: 1px solid #ffffff; }
        #cover { position: absolute; left: 0px; top: 0px; width: 100px; height: 60px; background-color: #ff0000; }
        </style></head><body>)";
    for (int i = 0; i < 40; ++i) rml += "<div class=\"cell\">item " + std::to_string(i) + "</div>";
    ui::Document* document = Load(rml + "<div id=\"cover\"></div></body></rml>");
    ASSERT_NE(document, nullptr);
    Frame();
    // Counts from a second frame, so only the draws of a settled document are measured.
    render->draws = 0;
    Frame();
    SaveShot("ui_shared_draws");
    // Boxes with their borders, the labels, and the cover over the labels it hides.
    EXPECT_LE(render->draws, 3);
    // A tolerance of 0 catches any border or glyph showing through the cover.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_TRUE(Near(render->Pixel(x, y), 255, 0, 0, 0)) << x << "," << y;
    EXPECT_TRUE(Near(render->Pixel(150, 30), 0x20, 0x40, 0x80, 0));
}

TEST_F(DocumentDraw, DocumentsNestedBeyondTheLimitAreRefusedBeforeLayout) {
    // <rml> and <body> are two levels; the innermost div holds a red box.
    const auto nested = [](int divs) {
        std::string rml = "<rml><body>";
        for (int i = 0; i < divs; ++i) rml += "<div>";
        rml += "<div style=\"width: 20px; height: 20px; background-color: #ff0000;\"></div>";
        for (int i = 0; i < divs; ++i) rml += "</div>";
        return rml + "</body></rml>";
    };
    ui::Document* document = Load(nested(ui::kMaxNestingDepth - 3));
    ASSERT_NE(document, nullptr);
    Frame();
    EXPECT_TRUE(Near(render->Pixel(10, 10), 255, 0, 0)) << "the innermost box is drawn";
    context->UnloadDocument(document);

    EXPECT_EQ(Load(nested(ui::kMaxNestingDepth - 2)), nullptr);
    EXPECT_EQ(Load(nested(60000)), nullptr);

    // Inner markup that would nest the element's content beyond the limit is refused too.
    document = Load(R"(<rml><body><div id="slot">kept</div></body></rml>)");
    ASSERT_NE(document, nullptr);
    std::string deep;
    // The tags are left open; depth counts even without end tags.
    for (int i = 0; i < 60000; ++i) deep += "<div>";
    ui::Element slot = document->GetElementById("slot");
    slot.SetInnerRML(deep);
    EXPECT_EQ(slot.GetInnerText(), "kept");
    // A refusal must leave the element able to take new content.
    slot.SetInnerRML("<div><div>new</div></div>");
    EXPECT_EQ(slot.GetInnerText(), "new");
    Frame();
}

// Lengths at the ends of the int range (borders, sizes, background positions) are laid out and
// drawn without overflowing, and what follows them is still drawn. The sanitizer build checks the
// arithmetic.
TEST_F(DocumentDraw, LengthsAtTheEndsOfTheIntRangeDrawWithoutOverflow) {
    WriteImages();
    // Adding a border of 2147483647 to a width of the same size, or negating -2147483648, does not
    // fit in an int. #mark comes last and resets its border, which the div rule would otherwise
    // set.
    ui::Document* document = Load(R"(<rml><head><style>
        div { border: -2147483648px solid #ffffff; }
        .wide { width: 2147483647px; height: 20px; border-width: 2147483647px; }
        .tiles { width: 300px; height: 20px; background-image: url(pic.ppm); background-size: 1px 1px;
                 background-position: 2147483647px 2147483647px; background-repeat: repeat; }
        .far { position: absolute; left: 2147483647px; top: -2147483648px; width: 2147483647px;
               height: 2147483647px; border-width: 2147483647px; background-image: url(pic.ppm); }
        #mark { position: absolute; left: 0px; top: 0px; width: 20px; height: 20px; border: 0px;
                background-color: #ff0000; }
        </style></head><body>
        <div class="wide"></div><div class="tiles"></div><div class="far"></div><div id="mark"></div>
        </body></rml>)");
    ASSERT_NE(document, nullptr);
    Frame();
    EXPECT_TRUE(Near(render->Pixel(10, 10), 255, 0, 0)) << "the box after them is drawn";
}

}  // namespace
}  // namespace uitest
