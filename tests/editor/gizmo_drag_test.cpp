// The manipulator driven by mouse input on a headless interface: the default editor camera looks
// along +z at a shape on the origin, drawn at the centre of a 1280 x 720 display.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "core/scene/scene.h"
#include "editor/controls.h"
#include "editor/gizmo.h"
#include "tests/editor/headless_ui.h"

namespace {

constexpr float kCx = 640, kCy = 360;
// Arrows and boxes reach 0.16 of the display height from the centre; rings have that radius.
constexpr float kHandle = 0.16f * 720;

class GizmoDrag : public ::testing::Test {
protected:
    void SetUp() override {
        gizmo = Gizmo{};
        scene.assign(1, shapeProp{});
        windowState::currentShape = 0;
        windowState::changes = false;
        view = Controlls::makeViewMatrix({0, 0, -5}, {0, 0, 1});
        projection = Controlls::makeProjection(45, 1280.0f / 720.0f, false);
    }

    void Frame(int mode) {
        ui.Frame([&] { gizmo.render(scene, view, projection, mode); });
    }

    // Hovers the start point, presses, moves through the points and releases at the last one.
    // The interface takes whole pixels: the points are rounded down as it does.
    void Drag(int mode, std::pair<float, float> from, const std::vector<std::pair<float, float>>& path) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2(std::floor(from.first), std::floor(from.second));
        Frame(mode);
        hoveredAtStart = gizmo.isUsing;
        io.MouseDown[0] = true;
        Frame(mode);
        for (const auto& [x, y] : path) {
            io.MousePos = ImVec2(std::floor(x), std::floor(y));
            Frame(mode);
        }
        io.MouseDown[0] = false;
        Frame(mode);
    }

    // World units per pixel on the plane z = 0 seen from 5 units away.
    static float UnitsPerPixel() { return 2 * 5 * std::tan(22.5f * 0.017453292f) / 720; }

    HeadlessUi ui{1280, 720};
    Gizmo gizmo;
    std::vector<shapeProp> scene;
    float4x4 view, projection;
    bool hoveredAtStart = false;
};

TEST_F(GizmoDrag, WithoutSelectionNothingIsDrawnAndNothingIsUsed) {
    for (int selection : {-1, 1, 5}) {
        windowState::currentShape = selection;
        ImGui::GetIO().MousePos = ImVec2(kCx + 60, kCy);
        ui.Frame([&] {
            gizmo.render(scene, view, projection, 0);
            EXPECT_EQ(ImGui::GetForegroundDrawList()->VtxBuffer.Size, 0);
        });
        EXPECT_FALSE(gizmo.isUsing);
    }
    windowState::currentShape = 0;
    ui.Frame([&] {
        gizmo.render(scene, view, projection, 0);
        EXPECT_GT(ImGui::GetForegroundDrawList()->VtxBuffer.Size, 0);
    });
    EXPECT_TRUE(gizmo.isUsing);  // the mouse is on the x arrow
}

TEST_F(GizmoDrag, XArrowMovesAlongXOnly) {
    scene[0].rotation = {0, 0, 0};
    Drag(0, {kCx + 60, kCy}, {{kCx + 110, kCy + 30}, {kCx + 160, kCy + 70}});
    EXPECT_TRUE(hoveredAtStart);
    EXPECT_NEAR(scene[0].position.x, 100 * UnitsPerPixel(), 1e-5f);
    EXPECT_NEAR(scene[0].position.y, 0, 1e-6f);
    EXPECT_NEAR(scene[0].position.z, 0, 1e-6f);
    EXPECT_NEAR(length(scene[0].rotation), 0, 1e-4f);
    EXPECT_NEAR(length(scene[0].scale - float3{1, 1, 1}), 0, 1e-5f);
    EXPECT_TRUE(windowState::changes);
    EXPECT_FALSE(gizmo.isUsing) << "the drag ended with the release";
}

TEST_F(GizmoDrag, LocalAndWorldAxesOfATurnedShape) {
    // Turned a quarter about z: its own x axis points up the screen.
    struct Case {
        int mode;
        std::pair<float, float> from, to;
        float3 moved;
    };
    const float d = 100 * UnitsPerPixel();
    const Case cases[] = {
        {Gizmo::kLocal, {kCx, kCy - 60}, {kCx + 40, kCy - 160}, {0, d, 0}},
        {Gizmo::kWorld, {kCx + 60, kCy}, {kCx + 160, kCy - 40}, {d, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        scene.assign(1, shapeProp{});
        scene[0].rotation = {0, 0, 90};
        gizmo.mode = c.mode;
        Drag(0, c.from, {c.to});
        EXPECT_NEAR(length(scene[0].position - c.moved), 0, 1e-3f)
            << scene[0].position.x << " " << scene[0].position.y << " " << scene[0].position.z;
        EXPECT_NEAR(scene[0].rotation.z, 90, 1e-3f);
    }
}

TEST_F(GizmoDrag, SnappedMovesGoInSteps) {
    gizmo.snap = true;
    gizmo.moveSnap[0] = 0.5f;
    scene[0].position = {0.25f, 0, 0};
    // About 1.2 units to the right: two steps.
    Drag(0, {kCx + 0.25f / UnitsPerPixel() + 60, kCy}, {{kCx + 0.25f / UnitsPerPixel() + 60 + 1.2f / UnitsPerPixel(), kCy}});
    EXPECT_NEAR(scene[0].position.x, 1.25f, 1e-5f);
}

TEST_F(GizmoDrag, RingTurnsAboutTheViewAxis) {
    // The z ring faces the camera; grab it at 45 degrees up-right and go a quarter round.
    const float r = kHandle;
    const float a = 0.7071f * r;
    Drag(1, {kCx + a, kCy - a}, {{kCx, kCy - r}, {kCx - a, kCy - a}});
    EXPECT_TRUE(hoveredAtStart);
    EXPECT_EQ(gizmo.operation, Gizmo::kRotate);
    EXPECT_NEAR(std::fabs(scene[0].rotation.z), 90, 0.5f);
    EXPECT_NEAR(scene[0].rotation.x, 0, 1e-3f);
    EXPECT_NEAR(scene[0].rotation.y, 0, 1e-3f);
    EXPECT_NEAR(length(scene[0].position), 0, 1e-5f);
    EXPECT_TRUE(windowState::changes);
}

TEST_F(GizmoDrag, SnappedTurnsGoInSteps) {
    gizmo.snap = true;
    const float r = kHandle;
    // From 45 degrees to 65: 20 degrees round to one 15-degree step.
    Drag(1, {kCx + 0.7071f * r, kCy - 0.7071f * r}, {{kCx + 0.4226f * r, kCy - 0.9063f * r}});
    EXPECT_NEAR(std::fabs(scene[0].rotation.z), 15, 1e-3f);
}

TEST_F(GizmoDrag, ScaleBoxScalesItsAxis) {
    Drag(2, {kCx + kHandle, kCy}, {{kCx + 2 * kHandle, kCy + 20}});
    EXPECT_TRUE(hoveredAtStart);
    EXPECT_NEAR(scene[0].scale.x, 2, 0.02f);
    EXPECT_NEAR(scene[0].scale.y, 1, 1e-5f);
    EXPECT_NEAR(scene[0].scale.z, 1, 1e-5f);
}

TEST_F(GizmoDrag, ScaleToZeroKeepsTheShapeFinite) {
    scene[0].rotation = {0, 0, 30};
    gizmo.snap = true;  // 0.1 steps: the ratio rounds to exactly 0 at the centre
    const float c = std::cos(30 * 0.017453292f), s = std::sin(30 * 0.017453292f);
    Drag(2, {kCx + c * kHandle, kCy - s * kHandle}, {{kCx + 1, kCy}});
    const shapeProp& shape = scene[0];
    EXPECT_EQ(shape.scale.x, 0);
    EXPECT_TRUE(isfinite(shape.position) && isfinite(shape.rotation) && isfinite(shape.scale));
    EXPECT_NEAR(shape.rotation.z, 30, 1e-3f);
    // The flat shape can still be moved.
    gizmo.snap = false;
    // Its x arrow lies along its turned x axis: from (691, 330) to (778, 280).
    Drag(0, {kCx + c * 60, kCy - s * 60}, {{kCx + c * 160, kCy - s * 160}});
    const float along = (87 * c + 50 * s) * UnitsPerPixel();
    EXPECT_TRUE(isfinite(shape.position) && isfinite(shape.rotation) && isfinite(shape.scale));
    EXPECT_NEAR(length(shape.position - float3{c, s, 0} * along), 0, 1e-5f);
    EXPECT_EQ(shape.scale.x, 0);
}

TEST_F(GizmoDrag, ModeChoosesTheOperationAndKeepsOthers) {
    const std::pair<int, int> cases[] = {{0, Gizmo::kTranslate}, {1, Gizmo::kRotate}, {2, Gizmo::kScale}};
    for (const auto& [mode, operation] : cases) {
        Frame(mode);
        EXPECT_EQ(gizmo.operation, operation);
        Frame(7);  // any other value leaves it
        EXPECT_EQ(gizmo.operation, operation);
    }
}

}  // namespace
