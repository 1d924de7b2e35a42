// Style sheets of a document: every sheet is read once however often it is imported, so import
// loops end, and sheets beyond the limits are refused before the layout library parses them.
#include <chrono>
#include <vector>

#include "ui/style_limits.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

// Keeps the lines the document layer reports.
struct RecordingSystem : ui::SystemInterface {
    std::vector<std::string> lines;
    void LogMessage(ui::LogType, const std::string& message) override { lines.push_back(message); }
};

// Loads documents with generated style sheets and checks both the boxes drawn and the messages the
// document layer logs. The recorder takes every message, whatever its type.
class StyleSheets : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ui::SetSystemInterface(&system);
    }
    void TearDown() override {
        // Detaches the recorder while it still exists: it is a member and dies with the fixture.
        ui::SetSystemInterface(nullptr);
        UiTest::TearDown();
    }

    // A document with one red, one green and one blue box, styled by the sheet it links.
    ui::Document* LoadLinking(const std::string& sheet) {
        // The boxes stack 20 pixels high each, so they are sampled at y 10, 30 and 50. An unstyled
        // empty div has no height, so a box sits at its place only if the rules for those above it
        // were applied too.
        return Load("<rml><head><link type=\"text/rcss\" href=\"" + sheet +
                    "\"/></head><body><div id=\"r\"></div><div id=\"g\"></div><div id=\"b\"></div></body></rml>");
    }
    bool Shows(int y, int r, int g, int b) { return Near(render->Pixel(10, y), r, g, b); }

    RecordingSystem system;
};

constexpr const char* kBox = " { width: 20px; height: 20px; background-color: ";

// Declarations left over after a block's end, each ended by a "}" that closes nothing, as a
// repeated piece of a sheet leaves them.
std::string StrayBraces(int count) {
    std::string text;
    // No piece opens a block, so all of them pile up in front of the next selector.
    for (int i = 0; i < count; ++i) text += "#ff;\n  background-color: #20242ccc; font-size: 22px; }";
    return text;
}

TEST_F(StyleSheets, ImportLoopsEndAtTheSheetMetAgain) {
    // Each case has exactly one import that meets a sheet already read. In the last, b.rcss and
    // c.rcss both import d.rcss: the second import is skipped, and the blue box still shows
    // because the first was read.
    const struct {
        const char* what;
        std::vector<std::pair<const char*, std::string>> files;
        size_t skipped;  // imports said to be skipped
    } cases[] = {
        {"a sheet that imports itself",
         {{"a.rcss", std::string("@import url(a.rcss);\n#r") + kBox + "#ff0000; }"}}, 1},
        {"two sheets that import each other, in both import forms",
         {{"a.rcss", std::string("@import url(\"b.rcss\");\n#r") + kBox + "#ff0000; }"},
          {"b.rcss", std::string("@import \"a.rcss\";\n#g") + kBox + "#00ff00; }"}}, 1},
        {"a loop through a folder and back",
         {{"a.rcss", std::string("@import url(sub/b.rcss);\n#r") + kBox + "#ff0000; }"},
          {"sub/b.rcss", std::string("@import '../a.rcss';\n#g") + kBox + "#00ff00; }"}}, 1},
        {"two imports of one sheet",
         {{"a.rcss", std::string("@import url(b.rcss);\n@import url(c.rcss);\n#r") + kBox + "#ff0000; }"},
          {"b.rcss", std::string("@import url(d.rcss);\n#g") + kBox + "#00ff00; }"},
          {"c.rcss", "@import url(d.rcss);"},
          {"d.rcss", std::string("#b") + kBox + "#0000ff; }"}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::create_directories(dir / "sub");
        for (const auto& [name, text] : c.files) Write(name, text);
        system.lines.clear();
        ui::Document* document = LoadLinking("a.rcss");
        ASSERT_NE(document, nullptr);
        Frame();
        EXPECT_TRUE(Shows(10, 255, 0, 0));
        // The file count tells which boxes a case styles: the second file holds the green rule,
        // the fourth the blue one.
        if (c.files.size() > 1) {
            EXPECT_TRUE(Shows(30, 0, 255, 0));
        }
        if (c.files.size() > 3) {
            EXPECT_TRUE(Shows(50, 0, 0, 255));
        }
        size_t skipped = 0;
        for (const std::string& line : system.lines) skipped += line.find("is imported again; the import is skipped") != std::string::npos;
        EXPECT_EQ(skipped, c.skipped);
        EXPECT_EQ(system.lines.size(), c.skipped);
        context->UnloadDocument(document);
    }
}

// Chain(3, ">") gives div>div>div. With a comma as combinator it gives a list of one-part
// selectors instead of one long selector.
std::string Chain(int parts, const char* combinator) {
    std::string selector = "div";
    for (int i = 1; i < parts; ++i) selector += std::string(combinator) + "div";
    return selector;
}

std::string NestedMedia(int depth) {
    std::string css;
    // The rule's own block is the last level, so depth 3 gives two @media blocks around it.
    for (int i = 1; i < depth; ++i) css += "@media screen { ";
    css += std::string("#r") + kBox + "#ff0000; }";
    for (int i = 1; i < depth; ++i) css += " }";
    return css;
}

TEST_F(StyleSheets, SheetsBeyondTheLimitsRefuseTheirDocument) {
    const int parts = ui::kMaxSelectorParts;
    std::string notChain;
    // With 64 parts allowed, 32 levels of :not(p use them up exactly; the case that adds .x comes
    // to 65.
    for (int i = 0; i < parts / 2; ++i) notChain += ":not(p";  // two parts per level
    notChain += std::string(static_cast<size_t>(parts / 2), ')');
    const struct {
        const char* what;
        // Sheets that must load hold a rule for #r, so the red box proves that the sheet was
        // applied and not merely accepted.
        std::string css;
        const char* problem;  // empty: the document loads
    } cases[] = {
        {"a selector at the limit", Chain(parts, " ") + ", #r" + kBox + "#ff0000; }", ""},
        {"a descendant selector beyond it", Chain(parts + 1, " ") + kBox + "#ff0000; }",
         "has a selector of more than 64 parts"},
        {"a child selector beyond it", Chain(parts + 1, ">") + kBox + "#ff0000; }",
         "has a selector of more than 64 parts"},
        {"the 20,000-part selector", Chain(20000, " ") + kBox + "#ff0000; }", "has a selector of more than 64 parts"},
        {"nested :not() at the limit", notChain + ", #r" + kBox + "#ff0000; }", ""},
        {"nested :not() beyond it", notChain + ".x" + kBox + "#ff0000; }", "has a selector of more than 64 parts"},
        {"blocks nested to the limit", NestedMedia(ui::kMaxBlockDepth), ""},
        {"blocks nested beyond it", NestedMedia(ui::kMaxBlockDepth + 1), "nests blocks deeper than 32 levels"},
        {"20,000 nested blocks", NestedMedia(20000), "nests blocks deeper than 32 levels"},
        {"a long list of short selectors", Chain(20000, ", ") + ", #r" + kBox + "#ff0000; }", ""},
        // The layout library reads all from the last block's end to the next "{" as one selector.
        {"a closing brace that closes nothing", "#r" + std::string(kBox) + "#ff0000; }\n} #q { color: #fff; }", ""},
        {"10,000 closing braces that close nothing", "#r" + std::string(kBox) + "#ff0000; }" + StrayBraces(10000) +
         "#q { color: #fff; }", "has a selector of more than 64 parts"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The same text goes through a linked sheet and then a style element, as both must obey
        // the same limits.
        for (const bool linked : {true, false}) {
            system.lines.clear();
            Write("look.rcss", c.css);
            // The time covers loading alone; the limit exposes work that grows much faster than
            // the text.
            const auto start = std::chrono::steady_clock::now();
            ui::Document* document =
                linked ? LoadLinking("look.rcss")
                       : Load("<rml><head><style>" + c.css + "</style></head><body><div id=\"r\"></div></body></rml>");
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
            if (!*c.problem) {
                ASSERT_NE(document, nullptr) << (system.lines.empty() ? "" : system.lines[0]);
                Frame();
                EXPECT_TRUE(Shows(10, 255, 0, 0));
                context->UnloadDocument(document);
                continue;
            }
            EXPECT_EQ(document, nullptr);
            ASSERT_EQ(system.lines.size(), 1u);
            // The two ways differ in the message: a linked sheet is named by its own path, a style
            // element by that of its document.
            const std::string expected = linked ? "Style sheet '" + (dir / "look.rcss").string() + "' " + c.problem
                                                : "Document '" + (dir / "doc.rml").string() +
                                                      "' has a style element that " + c.problem;
            EXPECT_EQ(system.lines[0], expected);
        }
    }
}

TEST_F(StyleSheets, ASheetLongerThanTheLimitIsNotRead) {
    Write("a.rcss", "@import url(long.rcss);");
    // The spaces alone reach the limit, and the rule in front takes the sheet past it.
    Write("long.rcss", std::string("#r") + kBox + "#ff0000; }\n" + std::string(ui::kMaxStyleSheetBytes, ' '));
    // The document links only the short sheet, so a refusal deeper in the import chain must refuse
    // the document as well.
    EXPECT_EQ(LoadLinking("a.rcss"), nullptr);
    ASSERT_EQ(system.lines.size(), 1u);
    EXPECT_EQ(system.lines[0], "Style sheet '" + (dir / "long.rcss").string() + "' is longer than 1048576 bytes");
}

TEST(StyleLimits, PartsAreCountedAsSelectorsHaveThem) {
    // Finds the parts of one selector from outside: n copies joined by spaces are first refused
    // when n times the parts exceeds 64. Three parts fail at n = 22, and (64 + 22) / 22 gives 3;
    // one part fails at n = 65, and 129 / 65 gives 1.
    const auto parts = [](const std::string& selector) {
        // The count at which a selector is first refused.
        for (int n = 1; n <= 70; ++n) {
            std::string list;
            for (int i = 0; i < n; ++i) list += (i ? " " : "") + selector;
            if (!ui::StyleSheetProblem(list + " {}").empty()) return (ui::kMaxSelectorParts + n) / n;
        }
        return 0;
    };
    EXPECT_EQ(ui::StyleSheetProblem(""), "");
    // Each entry: a compound selector and its parts (from the count of copies that breaks the limit).
    const struct {
        const char* selector;
        int parts;
    } cases[] = {
        {"div", 1}, {"*", 1}, {".a", 1}, {"#id", 1}, {"div.a.b", 3}, {"a[href]", 2}, {"a[title=\"x y { z\"]", 2},
        {"li:first-child", 2}, {"p::before", 2}, {"a:not(.b)", 3}, {"li:nth-child(2n+1)", 2}, {"\\31 23", 1},
    };
    // The argument of :not() counts as parts and that of :nth-child() does not. The brace in the
    // quoted title opens no block, and the space in the last entry ends an escape rather than
    // joining two parts.
    for (const auto& c : cases) EXPECT_EQ(parts(c.selector), c.parts) << c.selector;
    // Text that is no selector does not count: strings, comments, declarations, at-rule heads.
    const std::string many(200, 'x');
    EXPECT_EQ(ui::StyleSheetProblem("div { content: \"" + Chain(100, " ") + " {\"; } /* " + Chain(100, " ") + " { */"), "");
    EXPECT_EQ(ui::StyleSheetProblem("@media " + Chain(100, " and ") + " { div { color: red; } }"), "");
    EXPECT_EQ(ui::StyleSheetProblem("div { font-family: " + Chain(100, " ") + "; }"), "");
    // The limit holds for one selector, not for the whole list.
    EXPECT_EQ(ui::StyleSheetProblem(Chain(65, ", ") + " {}"), "");
    EXPECT_EQ(ui::StyleElementsProblem("<style>" + Chain(65, " ") + " {}</style>"), "has a selector of more than 64 parts");
    // Neither a commented-out style element nor a tag that merely begins with style is looked at.
    EXPECT_EQ(ui::StyleElementsProblem("<!-- <style>" + Chain(65, " ") + " {}</style> --><styles>x</styles>"), "");
}

}  // namespace
}  // namespace uitest
