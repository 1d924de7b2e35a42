/*
 * Drives the editor's panels headlessly and reads the results back from the globals they write
 * (windowState, g, giz, c) and from ImGui's own window records. Shape creation is tested both by
 * clicking and by calling g.newShape directly, and both routes end in the fixture's scene vector.
 * A HeadlessUi has to exist before the style is read, and a frame has to be drawn before a window
 * can be looked up. Click positions are computed from the current style, so they follow its
 * spacing and frame height.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/scene/shapes.h"
#include "editor/controls.h"
#include "editor/gizmo.h"
#include "editor/languages.h"
#include "editor/panels/finite_inputs.h"
#include "editor/panels/gui.h"
#include "editor/startup.h"
#include "tests/editor/headless_ui.h"
#include "tests/editor/panels/panels_fixture.h"

namespace {

// Expected counts come from running the generator on a throwaway shape, so a mesh may change its
// resolution without breaking the tests.
size_t GeneratedVertices(int type) {
    shapeProp s;
    s.type = type;
    Shapes::CreateMesh(s, 0);
    return s.vert.size();
}

TEST_F(PanelsTest, CreationButtonsAddOneShapeOfEachType) {
    HeadlessUi ui(1280, 1200);  // tall enough for all ten buttons
    auto draw = [this] { Draw(); };
    ui.Frame(draw);
    const ImGuiStyle& style = ImGui::GetStyle();
    // The buttons start below the title bar (one frame height) and the padding of the window at y
    // = 270. Button n has its centre n rows further down plus half a frame, a row being a frame
    // height and the item spacing.
    const float top = 270 + HeadlessUi::FrameHeight() + style.WindowPadding.y;
    const char* names[] = {"Cube", "Sphere", "Cone", "Cylinder", "Torus", "Plane", "DLight", "PLight", "Piramid",
                           "Skybox 1"};
    // The buttons follow the order of the type values and each click appends, so click n must
    // leave type n at index n. That is why currentShape can be compared with type.
    for (int type = 0; type <= kSkybox; ++type) {
        SCOPED_TRACE(type);
        const float y = top + type * (HeadlessUi::FrameHeight() + style.ItemSpacing.y) + HeadlessUi::FrameHeight() / 2;
        ui.Click(style.WindowPadding.x + 6, y, draw);
        ASSERT_EQ(scene.size(), static_cast<size_t>(type) + 1);
        const shapeProp& added = scene.back();
        EXPECT_EQ(added.type, type);
        EXPECT_EQ(added.name, names[type]);
        EXPECT_EQ(added.vert.size(), GeneratedVertices(type));
        shapeProp reference;
        reference.type = type;
        Shapes::CreateMesh(reference, 0);
        EXPECT_EQ(added.indices.size(), reference.indices.size());
        EXPECT_EQ(windowState::currentShape, type);
        EXPECT_EQ(windowState::Objects.at(static_cast<size_t>(type)), 1);
    }
    EXPECT_TRUE(windowState::changes);
}

TEST_F(PanelsTest, NewShapePlacesLightsAndAssignsTheFirstMaterial) {
    struct Case {
        int type;
        bool assigned;
        float3 position;
    };
    // Cube and skybox get material 0 under key -1, the two lights get no entry, and of these four
    // the point light alone starts off the origin, at y = 3.
    const Case cases[] = {
        {kCube, true, {0, 0, 0}}, {kDLight, false, {0, 0, 0}}, {kPLight, false, {0, 3, 0}}, {kSkybox, true, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ASSERT_TRUE(g.newShape(c.type, scene, materials));
        EXPECT_EQ(scene.back().MatAssignments.count(-1), c.assigned ? 1u : 0u);
        if (c.assigned) {
            EXPECT_EQ(scene.back().MatAssignments.at(-1), 0);
        }
        EXPECT_EQ(scene.back().position, c.position);
    }
    // Without materials index 0 would refer to nothing, so the shape is still created but carries
    // no assignment.
    std::vector<materialProp> none;
    ASSERT_TRUE(g.newShape(kCube, scene, none));
    EXPECT_TRUE(scene.back().MatAssignments.empty());
}

TEST_F(PanelsTest, TemplatesLendTheirMeshAndNameOnlyWhenComplete) {
    const uint64_t templateId = Shapes::VShapes[kCone].meshId;
    ASSERT_TRUE(g.newShape(kCone, scene, materials));
    EXPECT_EQ(scene.back().meshId, templateId);
    EXPECT_EQ(scene.back().name, "Cone");

    Shapes::VShapes[kTorus].VColors.pop_back();  // no longer one colour per vertex
    ASSERT_TRUE(g.newShape(kTorus, scene, materials));
    // An incomplete template lends nothing: the torus has a mesh id of its own, a numbered name
    // and a colour for each of its vertices.
    EXPECT_NE(scene.back().meshId, Shapes::VShapes[kTorus].meshId);
    EXPECT_EQ(scene.back().name, "Torus 1");
    EXPECT_EQ(scene.back().VColors.size(), scene.back().vert.size());
}

TEST_F(PanelsTest, AFailedGeneratorTakesBackItsCountersAndAddsNothing) {
    for (int type : {10, 42}) {
        SCOPED_TRACE(type);
        // The id counter is shared by all shapes and may stand anywhere after earlier tests, so it
        // is compared with its value before the call, not with a fixed number.
        const uint64_t nextId = shapeProp::nextMeshId.load();
        EXPECT_FALSE(g.newShape(type, scene, materials));
        EXPECT_TRUE(scene.empty());
        EXPECT_EQ(windowState::Objects.at(static_cast<size_t>(type)), 0);
        EXPECT_EQ(shapeProp::nextMeshId.load(), nextId);
        EXPECT_EQ(windowState::currentShape, -1);
        EXPECT_FALSE(windowState::changes);
    }
    // Only the result is checked here, since -1 cast to size_t would be a huge key for Objects.
    EXPECT_FALSE(g.newShape(-1, scene, materials));
}

TEST_F(PanelsTest, GizmoWindowChoosesOperationAndMode) {
    HeadlessUi ui(1280, 720);
    auto draw = [this] { Draw(); };
    ui.Frame(draw);
    // ImGui takes the id from the ### part on, so the lookup works whatever translated title
    // stands before it.
    const ImGuiWindow* window = ImGui::FindWindowByName("###Gizmo");
    ASSERT_NE(window, nullptr);
    const ImGuiStyle& style = ImGui::GetStyle();
    const float row = window->Pos.y + HeadlessUi::FrameHeight() + style.WindowPadding.y + HeadlessUi::FrameHeight() / 2;
    // Move, Rotate and Scale sit on one line; each radio button is its circle, a gap and its text.
    float x = window->Pos.x + style.WindowPadding.x;
    const std::pair<int, int> expected[] = {{Gizmo::kTranslate, 0}, {Gizmo::kRotate, 1}, {Gizmo::kScale, 2}};
    const char* labels[] = {"Move", "Rotate", "Scale"};
    // Move comes last, so it has to be chosen back from Scale and cannot pass merely by being
    // selected at the start.
    for (int i : {1, 2, 0}) {
        float left = x;
        for (int k = 0; k < i; ++k)
            left += HeadlessUi::FrameHeight() + style.ItemInnerSpacing.x + ImGui::CalcTextSize(labels[k]).x +
                    style.ItemSpacing.x;
        ui.Click(left + HeadlessUi::FrameHeight() / 2, row, draw);
        EXPECT_EQ(giz.operation, expected[i].first) << labels[i];
        EXPECT_EQ(c.gizmoMode, expected[i].second) << labels[i];
    }
}

TEST_F(PanelsTest, FixedWindowsKeepTheirPlaceInEveryLanguage) {
    struct Place {
        const char* id;
        float x, y, w, h;
    };
    // Display 1280 x 720.
    const Place places[] = {
        {"###Properties", 1045, 0, 235, 520}, {"###Creation", 0, 270, 150, 265},  {"###Gizmo", 150, 0, 260, 150},
        {"###Light Settings", 0, 520, 150, 200}, {"###Physics Settings", 685, 0, 360, 150},
        {"###Code Select", 410, 0, 275, 150},    {"###List", 0, 0, 150, 270},     {"###Error", 1045, 520, 235, 200},
    };
    // SetUp clears this flag; the table's ###Error row is the reason to raise it. g outlives the
    // test, so it is lowered again at the end.
    g.connectionError = true;
    for (int language : {Languages::English, Languages::Swedish, Languages::Russian}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(l.SetLanguage(language));
        HeadlessUi ui(1280, 720);
        ui.Frame([this] { Draw(); });
        // Places are compared exactly because the top row has to tile the display: 150 + 260 + 275
        // + 360 + 235 = 1280.
        for (const Place& p : places) {
            const ImGuiWindow* window = ImGui::FindWindowByName(p.id);
            ASSERT_NE(window, nullptr) << p.id;
            EXPECT_TRUE(window->Active) << p.id;
            EXPECT_EQ(window->Pos.x, p.x) << p.id;
            EXPECT_EQ(window->Pos.y, p.y) << p.id;
            EXPECT_EQ(window->Size.x, p.w) << p.id;
            EXPECT_EQ(window->Size.y, p.h) << p.id;
        }
        // The id ignores the visible title, so the lookups above would pass with an untranslated
        // one; the full name shows that the language reached the window.
        const ImGuiWindow* properties = ImGui::FindWindowByName("###Properties");
        EXPECT_EQ(std::string(properties->Name), l.active[15] + "###Properties");
    }
    g.connectionError = false;
}

TEST_F(PanelsTest, EverySelectionDrawsInEveryLanguage) {
    for (int type = 0; type <= kSkybox; ++type) g.newShape(type, scene, materials);
    scene[0].MatZones[3] = {{0, 0, 0}};
    scene[0].MatZones[1] = {{0, 0, 0}};
    scene[0].MatAssignments[3] = 7;  // out of range: shown as None
    materials.push_back({});
    for (int language : {Languages::English, Languages::Swedish, Languages::Russian}) {
        l.SetLanguage(language);
        HeadlessUi ui(1280, 720);
        // Runs from -1 to 10 with ten shapes, so one index before and one past the valid range are
        // drawn too. Without the cast, -1 would be compared as a huge unsigned number and the loop
        // would not run.
        for (int selected = -1; selected <= static_cast<int>(scene.size()); ++selected) {
            windowState::currentShape = selected;
            ui.Frame([this] { Draw(); });
        }
    }
    EXPECT_EQ(scene.size(), 10u);
}

TEST(FiniteInput, TypedNonFiniteValuesAreRefused) {
    struct Case {
        const char* typed;
        float expected;
        bool changed;
    };
    // The "7" case shows that typed text does reach the field, so a refusal in the other cases is
    // not just a missed click.
    const Case cases[] = {{"nan", 2.5f, false}, {"inf", 2.5f, false}, {"-inf", 2.5f, false}, {"7", 7.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        HeadlessUi ui(400, 300);
        float value = 2.5f;
        bool changed = false;
        auto draw = [&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(400, 300));
            ImGui::Begin("Field", nullptr, ImGuiWindowFlags_NoTitleBar);
            // A change is reported in a single frame while several are drawn, so the results are
            // accumulated.
            changed |= finiteInput::InputFloat("value", value, 0, 0, "%.1f");
            ImGui::End();
        };
        ui.Frame(draw);
        const ImGuiStyle& style = ImGui::GetStyle();
        ui.Click(style.WindowPadding.x + 40, style.WindowPadding.y + HeadlessUi::FrameHeight() / 2, draw);
        // The field shows "2.5", three characters; four deletions in both directions empty it
        // wherever the click put the caret.
        for (int i = 0; i < 4; ++i) ui.Key(ImGuiKey_Backspace, draw);
        for (int i = 0; i < 4; ++i) ui.Key(ImGuiKey_Delete, draw);
        ui.Type(c.typed, draw);
        ui.Key(ImGuiKey_Enter, draw);
        EXPECT_EQ(value, c.expected);
        EXPECT_EQ(changed, c.changed);
        EXPECT_TRUE(std::isfinite(value));
    }
}

}  // namespace
