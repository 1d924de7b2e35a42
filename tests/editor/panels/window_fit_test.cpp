// At the editor's 1280 x 720 the windows that open on demand show every label and button whole
// from the first frame on, in each language of the label table, with the interface font.
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdlib>
#include <future>
#include <string>

#include "tests/editor/headless_ui.h"
#include "tests/editor/panels/panels_fixture.h"

namespace {

std::string InterfaceFont() {
    const char* bin = std::getenv("KX_BIN");
    return std::string(bin ? bin : ".") + "/backends/imgui-master/misc/fonts/unifont-16.0.04.ttf";
}

// The window and every child region in it need no more room than they have, so nothing is cut
// or scrolled away, and the window lies on the display.
void ExpectWhole(const char* name) {
    SCOPED_TRACE(name);
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->Active);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    EXPECT_GE(window->Pos.x, 0);
    EXPECT_GE(window->Pos.y, 0);
    EXPECT_LE(window->Pos.x + window->Size.x, display.x);
    EXPECT_LE(window->Pos.y + window->Size.y, display.y);
    for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
        if (w != window && w->ParentWindow != window) continue;
        if (w != window && !(w->Flags & ImGuiWindowFlags_ChildWindow)) continue;
        SCOPED_TRACE(w->Name);
        EXPECT_LE(w->ContentSize.x, w->Size.x - 2 * w->WindowPadding.x);
        EXPECT_LE(w->ContentSize.y, w->Size.y - w->TitleBarHeight() - 2 * w->WindowPadding.y);
        EXPECT_EQ(w->ScrollMax.x, 0);
        EXPECT_EQ(w->ScrollMax.y, 0);
    }
}

// Each label fits a full-width button of the window.
void ExpectButtonLabelsFit(const char* name, std::initializer_list<size_t> labels) {
    const ImGuiWindow* window = ImGui::FindWindowByName(name);
    ASSERT_NE(window, nullptr);
    const float room = window->ContentRegionRect.GetWidth() - 2 * ImGui::GetStyle().FramePadding.x;
    for (size_t label : labels) EXPECT_LE(ImGui::CalcTextSize(l.active[label].c_str()).x, room) << l.active[label];
}

TEST_F(PanelsTest, WindowsOpenedOnDemandShowEveryLabelWhole) {
    materials.push_back({});
    materials.back().name = "Brick wall";
    materials.push_back({});
    materials.back().name = "Polished brass";
    for (int language : {Languages::English, Languages::Swedish, Languages::Russian}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(l.SetLanguage(language));
        HeadlessUi ui(1280, 720, InterfaceFont().c_str());
        ASSERT_EQ(ImGui::GetIO().Fonts->Fonts[0]->FontSize, 16) << "the interface font did not load";
        g.showStartWindow = g.showContentWindow = g.showMaterialEditor = true;
        g.editedMaterial = -1;
        // A new window takes its size over its first frames.
        for (int frame = 0; frame < 3; ++frame) ui.Frame([this] { Draw(); });
        ExpectWhole("###Close");
        ExpectWhole("###Content");
        ExpectWhole("###Create material");
        ExpectButtonLabelsFit("###Close", {22, 92, 93, 10, 11, 94, 12});
        ExpectButtonLabelsFit("###Content", {99, 100, 101, 102});

        // While a build runs its notice takes the Build button's place, wrapped.
        std::promise<std::string> build;
        g.buildTask = build.get_future().share();
        ui.Frame([this] { Draw(); });
        ui.Frame([this] { Draw(); });
        ExpectWhole("###Close");
        build.set_value("");
        ui.Frame([this] { Draw(); });
        EXPECT_FALSE(g.buildTask.valid());
        g.buildMessage.clear();
        g.showStartWindow = g.showContentWindow = g.showMaterialEditor = false;
    }
}

}  // namespace
