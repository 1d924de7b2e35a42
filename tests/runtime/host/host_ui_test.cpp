// Module host functions on a loaded document: bindings, literal texts, image paths.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "runtime/host/host_context.h"
#include "runtime/host/host_ui.h"
#include "tests/runtime/host/null_ui_render.h"
#include "ui/core.h"

namespace {

int g_calls = 0;
void Count() { ++g_calls; }

constexpr const char* kDocument = R"(<rml><head><style>
  div { width: 100px; height: 40px; }
  #icon { display: block; width: 10px; height: 10px; }
</style></head><body>
  <div id="button"><span id="icon"></span></div>
  <div id="label">start</div>
  <img id="picture" src=""/>
</body></rml>)";

class HostUi : public ::testing::Test {
protected:
    void SetUp() override {
        ui::SetRenderInterface(&render);
        ASSERT_TRUE(ui::Initialise());
        ASSERT_TRUE(ui::LoadFontFace("/usr/share/fonts/truetype/lato/Lato-Regular.ttf"));
        uiContext = ui::CreateContext("main", ui::Vector2i{300, 200});
        ASSERT_NE(uiContext, nullptr);
        // One folder per test process: ctest runs the cases of this suite side by side.
        folder = std::filesystem::temp_directory_path() / ("kx-host-ui-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "ui.rml") << kDocument;
        ctx.document = uiContext->LoadDocument((folder / "ui.rml").string());
        ASSERT_NE(ctx.document, nullptr);
        ctx.document->Show();
        ctx.projectDirectory = &project;
        uiContext->Update();
        g_calls = 0;
    }
    void TearDown() override {
        KXAPIHost::ClearUIBindings(&ctx);
        ui::Shutdown();
        ui::SetRenderInterface(nullptr);
        std::filesystem::remove_all(folder);
    }
    void ClickAt(int x, int y) {
        uiContext->ProcessMouseMove(x, y);
        uiContext->ProcessMouseButtonDown(0);
        uiContext->ProcessMouseButtonUp(0);
    }
    std::string Text(const char* id) { return ctx.document->GetElementById(id).GetInnerText(); }

    NullUiRender render;
    ui::Context* uiContext = nullptr;
    std::filesystem::path folder;
    std::string project = "/games/demo";
    KXAPIHost::Context ctx;
};

TEST(HostUiText, EscapesOnlyMarkupCharacters) {
    EXPECT_EQ(KXAPIHost::EscapeUIText("<b>&"), "&lt;b&gt;&amp;");
    EXPECT_EQ(KXAPIHost::EscapeUIText("say \"hi\" & 'bye'"), "say \"hi\" &amp; 'bye'");
    EXPECT_EQ(KXAPIHost::EscapeUIText("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(KXAPIHost::EscapeUIText("&amp;"), "&amp;amp;");
}

TEST_F(HostUi, SetTextShowsTheTextLiterally) {
    const char* texts[] = {"<b>&", "<b id=\"made\">bold</b>", "a &lt; b", "Score: 10 \xE2\x82\xAC"};
    for (const char* text : texts) {
        ASSERT_TRUE(KXAPIHost::SetText(&ctx, text, "label"));
        EXPECT_EQ(Text("label"), text);
        EXPECT_FALSE(ctx.document->GetElementById("made").IsValid());
    }
}

TEST_F(HostUi, CallsWithMissingPartsFailAndChangeNothing) {
    void* none = nullptr;
    EXPECT_FALSE(KXAPIHost::SetText(&ctx, "x", "nowhere"));
    EXPECT_FALSE(KXAPIHost::SetText(&ctx, "x", ""));
    EXPECT_FALSE(KXAPIHost::SetText(&ctx, "x", nullptr));
    EXPECT_FALSE(KXAPIHost::SetText(&ctx, nullptr, "label"));
    EXPECT_FALSE(KXAPIHost::SetText(none, "x", "label"));
    EXPECT_FALSE(KXAPIHost::SetImage(&ctx, nullptr, "picture"));
    EXPECT_FALSE(KXAPIHost::SetImage(&ctx, "a.png", "nowhere"));
    EXPECT_FALSE(KXAPIHost::SetImage(none, "a.png", "picture"));
    EXPECT_FALSE(KXAPIHost::BindUIFunction(&ctx, Count, "nowhere"));
    EXPECT_FALSE(KXAPIHost::BindUIFunction(&ctx, nullptr, "button"));
    EXPECT_FALSE(KXAPIHost::BindUIFunction(&ctx, Count, ""));
    EXPECT_FALSE(KXAPIHost::BindUIFunction(none, Count, "button"));
    EXPECT_TRUE(ctx.uiBindings.empty());
    EXPECT_EQ(Text("label"), "start");

    KXAPIHost::Context noDocument;
    EXPECT_FALSE(KXAPIHost::SetText(&noDocument, "x", "label"));
    EXPECT_FALSE(KXAPIHost::BindUIFunction(&noDocument, Count, "button"));
}

TEST_F(HostUi, SetImageJoinsRelativePathsToTheProject) {
    struct Case {
        const char* path;
        std::string project, src;
    };
    const Case cases[] = {
        {"Textures/a.png", "/games/demo", "/games/demo/Textures/a.png"},
        {"/tmp/b.png", "/games/demo", "/tmp/b.png"},
        {"c.png", "", "c.png"},
        {"$(touch x); d.png", "/games/demo", "/games/demo/$(touch x); d.png"},
    };
    for (const Case& c : cases) {
        project = c.project;
        ASSERT_TRUE(KXAPIHost::SetImage(&ctx, c.path, "picture"));
        EXPECT_EQ(ctx.document->GetElementById("picture").GetAttribute("src"), c.src);
    }
}

TEST_F(HostUi, EachBindingHearsEveryClickUntilCleared) {
    ASSERT_TRUE(KXAPIHost::BindUIFunction(&ctx, Count, "button"));
    ClickAt(50, 20);
    EXPECT_EQ(g_calls, 1);
    ClickAt(5, 5);  // on the icon inside the button
    EXPECT_EQ(g_calls, 2);
    ClickAt(50, 60);  // on the label
    EXPECT_EQ(g_calls, 2);

    ASSERT_TRUE(KXAPIHost::BindUIFunction(&ctx, Count, "button"));
    g_calls = 0;
    ClickAt(50, 20);
    EXPECT_EQ(g_calls, 2);

    KXAPIHost::ClearUIBindings(&ctx);
    EXPECT_TRUE(ctx.uiBindings.empty());
    g_calls = 0;
    ClickAt(50, 20);
    EXPECT_EQ(g_calls, 0);
    KXAPIHost::ClearUIBindings(nullptr);
}

}  // namespace
