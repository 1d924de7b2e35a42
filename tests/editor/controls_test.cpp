/*
 * Checks the editor's camera, picking and key handling without a window. The camera tests compare
 * matrices and rays with values worked out by hand; the picking tests project a known world point
 * to the screen and ask which shape lies at that pixel. The input tests pass one InputFrame per
 * simulated frame to ApplyInput, which remembers keys from frame to frame, so the order of calls
 * decides whether a key counts as newly pressed or held. Selection, project names and interface
 * flags are global and outlive a test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/files/saveLoad.h"
#include "core/scene/shapes.h"
#include "editor/actions/position_box.h"
#include "editor/controls.h"
#include "editor/gizmo.h"
#include "editor/panels/gui.h"
#include "tests/harness/own_folder.h"

namespace {

namespace fs = std::filesystem;

void ExpectNear(float3 a, float3 b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The point's position on a width x height screen through view and projection.
float2 ToScreen(float3 p, const float4x4& view, const float4x4& projection, int width, int height) {
    // Vectors are rows, so the point meets the view first, then the projection. After the division
    // by w both axes run from -1 to 1, and y is flipped because screen rows count downward: (0, 0)
    // lands on pixel (640, 360) of 1280 x 720. The point must be in front of the camera, with w
    // above 0.
    const float4 clip = float4{p, 1} * view * projection;
    return {(clip.x / clip.w + 1) * 0.5f * static_cast<float>(width),
            (1 - clip.y / clip.w) * 0.5f * static_cast<float>(height)};
}

shapeProp Cube(float3 position, float3 rotation = {0, 0, 0}, float3 scale = {1, 1, 1}) {
    shapeProp s;
    s.type = kCube;
    Shapes::CreateMesh(s, 0);
    s.position = position;
    s.rotation = rotation;
    s.scale = scale;
    return s;
}

TEST(CameraMath, ProjectionOfBothDepthRanges) {
    for (bool gl : {false, true}) {
        SCOPED_TRACE(gl);
        const float4x4 p = Controlls::makeProjection(45, 16.0f / 9.0f, gl);
        // Half of the 45 degree field of view, turned into radians; y is about 2.414.
        const float y = 1 / std::tan(22.5f * 0.017453292f);
        EXPECT_NEAR(p[1][1], y, 1e-5f);
        EXPECT_NEAR(p[0][0], y / (16.0f / 9.0f), 1e-5f);
        EXPECT_EQ(p[2][3], 1);
        // With near 0.1 and far 100, the 0 to 1 depth range gives 100 / 99.9 = 1.001001 and -10 /
        // 99.9 = -0.1001001; the -1 to 1 range gives 100.1 / 99.9 and -20 / 99.9.
        EXPECT_NEAR(p[2][2], gl ? 1.002002f : 1.001001f, 1e-6f);
        EXPECT_NEAR(p[3][2], gl ? -0.2002002f : -0.1001001f, 1e-6f);
        // The near and far planes land on the ends of the depth range.
        const float4 nearPoint = float4{0, 0, 0.1f, 1} * p, farPoint = float4{0, 0, 100, 1} * p;
        EXPECT_NEAR(nearPoint.z / nearPoint.w, gl ? -1 : 0, 1e-5f);
        EXPECT_NEAR(farPoint.z / farPoint.w, 1, 1e-5f);
    }
}

TEST(CameraMath, ViewMatrixOfTheStartCamera) {
    const float4x4 v = Controlls::makeViewMatrix({0, 0, -5}, {0, 0, 1});
    ExpectNear(TransformPoint({0, 0, 0}, v), {0, 0, 5}, 1e-6f);  // the origin 5 ahead
    ExpectNear(TransformPoint({1, 0, -5}, v), {1, 0, 0}, 1e-6f);  // +x to the right
    ExpectNear(TransformPoint({0, 1, -5}, v), {0, 1, 0}, 1e-6f);  // +y up
    // An unnormalised, turned front gives the same view as its unit vector.
    const float4x4 a = Controlls::makeViewMatrix({1, 2, 3}, {3, -1, 2}), b =
        Controlls::makeViewMatrix({1, 2, 3}, normalize(float3{3, -1, 2}));
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.data()[i], b.data()[i], 1e-6f);
}

TEST(CameraMath, RayThroughTheCursorPassesThroughWhatIsDrawnThere) {
    const float3 eye{1, 2, -6};
    const float3 front = normalize(float3{0.3f, -0.2f, 1});
    const float4x4 view = Controlls::makeViewMatrix(eye, front);
    const float3 points[] = {{0, 0, 0}, {2, 1, 3}, {-1.5f, 3, 1}, {4, -2, 10}};
    for (bool gl : {false, true}) {
        const float4x4 projection = Controlls::makeProjection(45, 1280.0f / 720.0f, gl);
        for (const float3& p : points) {
            SCOPED_TRACE(gl);
            const float2 s = ToScreen(p, view, projection, 1280, 720);
            // The reverse of ToScreen: the ray through the pixel must point from the eye to the
            // projected point. The gl flag has to match the one the projection was made with.
            const float3 ray = Controlls::screenPosToWorldRay(s.x, s.y, projection, view, 1280, 720, gl);
            EXPECT_NEAR(length(ray), 1, 1e-5f);
            ExpectNear(ray, normalize(p - eye), 1e-4f);
        }
    }
}

TEST(CameraMath, RayTriangleCases) {
    const float3 a{-1, -1, 0}, b{1, -1, 0}, c{0, 1, 0};
    struct Case {
        const char* name;
        float3 origin, direction;
        bool hit;
        float distance;
    };
    // Directions have unit length, so t is a distance: the slanted ray meets the origin after the
    // root of 18. At y = 0.5 the triangle reaches only to x = 0.25, so x = 0.6 is a miss although
    // it lies within the bounding box.
    const Case cases[] = {
        {"straight on", {0, 0, -3}, {0, 0, 1}, true, 3},
        {"from the back", {0, 0, 4}, {0, 0, -1}, true, 4},
        {"slanted", {0, -3, -3}, normalize(float3{0, 3, 3}), true, std::sqrt(18.0f)},
        {"beside", {2, 0, -3}, {0, 0, 1}, false, 0},
        {"past the far edge", {0.6f, 0.5f, -3}, {0, 0, 1}, false, 0},
        {"parallel", {0, 0, -3}, {1, 0, 0}, false, 0},
        {"pointing away", {0, 0, -3}, {0, 0, -1}, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        float t = -1;
        EXPECT_EQ(Controlls::rayIntersectsTriangle(k.origin, k.direction, a, b, c, t), k.hit);
        if (k.hit) {
            EXPECT_NEAR(t, k.distance, 1e-5f);
        }
        // Either winding.
        float u = -1;
        // Swapping b and c turns the triangle round; a hit must not depend on which side faces the
        // ray.
        EXPECT_EQ(Controlls::rayIntersectsTriangle(k.origin, k.direction, a, c, b, u), k.hit);
    }
}

class Picking : public ::testing::Test {
protected:
    void SetUp() override {
        camera.projection = Controlls::makeProjection(camera.fov, 1280.0f / 720.0f, false);
        view = Controlls::makeViewMatrix(camera.position, camera.front);
    }
    // Projects the world point to a pixel and picks there. The answer is the nearest shape on that
    // line of sight, or -1, and not necessarily a shape at the point itself.
    int PickAt(float3 world) const {
        const float2 s = ToScreen(world, view, camera.projection, 1280, 720);
        return camera.pickShape(view, scene, s.x, s.y, 1280, 720);
    }
    Controlls camera;
    float4x4 view;
    std::vector<shapeProp> scene;
};

TEST_F(Picking, NearestShapeUnderTheCursor) {
    // Shape 1 is nearer than shape 0 although it comes later, so distance must decide here, not
    // list order.
    scene = {Cube({0, 0, 6}), Cube({0, 0, 2}), Cube({3, 0, 0})};
    EXPECT_EQ(PickAt({0, 0, 0}), 1);
    EXPECT_EQ(PickAt({3, 0, 0}), 2);
    EXPECT_EQ(PickAt({-3, 2, 0}), -1);
    EXPECT_EQ(camera.pickShape(view, scene, 640, 360, 0, 0), -1);  // minimised window
}

TEST_F(Picking, EqualDistancesGoToTheEarlierShape) {
    // A later shape may replace the one found so far only when it is strictly nearer.
    scene = {Cube({0, 0, 0}), Cube({0, 0, 0})};
    EXPECT_EQ(PickAt({0, 0, 0}), 0);
}

TEST_F(Picking, ShapesAreTakenToTheWorldAsDrawn) {
    // A long bar along x, turned a quarter about z: it stands upright.
    scene = {Cube({0, 0, 0}, {0, 0, 90}, {4, 0.2f, 0.2f})};
    const float4x4 model = Gizmo::makeModelMatrix(scene[0]);
    const float3 top = TransformPoint({0.4f, 0, 0}, model);
    EXPECT_GT(top.y, 0.5f);
    EXPECT_EQ(PickAt(top), 0);
    // The bar reaches at least 1.6 along its own x axis (0.4 times the scale of 4), so this point
    // would hit if the rotation were left out.
    EXPECT_EQ(PickAt({1.5f, 0, 0}), -1);
    // Turned about x and y as well, moved and scaled: any point of the model is found.
    scene = {Cube({1, -0.5f, 2}, {30, 50, 10}, {2, 1, 0.5f})};
    const float4x4 other = Gizmo::makeModelMatrix(scene[0]);
    for (const float4& v : scene[0].vert) {
        // Pulled 20 percent towards the centre, since a point exactly on a corner could miss by
        // rounding.
        const float3 inner = TransformPoint(v.xyz() * 0.8f, other);
        EXPECT_EQ(PickAt(inner), 0);
    }
}

TEST_F(Picking, TriangleListsAndBadIndices) {
    shapeProp loose;  // positions without indices: consecutive triples
    loose.vert = {{-1, -1, 0, 1}, {1, -1, 0, 1}, {0, 1, 0, 1}};
    shapeProp two;  // fewer than three positions: never picked
    two.vert = {{-1, -1, 0, 1}, {1, -1, 0, 1}};
    shapeProp bad;  // a triple past the vertex count is skipped
    bad.vert = loose.vert;
    bad.indices = {0, 1, 7};
    // The two unusable shapes come first, so wrongly accepting either would return 0 or 1 instead
    // of 2.
    scene = {two, bad, loose};
    EXPECT_EQ(PickAt({0, 0, 0}), 2);
}

// One frame of input after another on a fresh camera and interface state.
class InputFrames : public ::testing::Test {
protected:
    // Also called within a test to start over. g and windowState are global and would carry flags
    // and the selection into the next test. Project and level names are not reset here, so tests
    // that press Ctrl+S set the project name themselves.
    void SetUp() override {
        camera = Controlls{};
        gizmo = Gizmo{};
        g.showContentWindow = g.showLoadWindow = g.showStartWindow = false;
        g.uiHovered = false;
        g.uiVisible = true;
        windowState::currentShape = -1;
        windowState::changes = false;
        scene = {Cube({0, 0, 0}), Cube({3, 0, 0})};
        scene[0].name = "Box";
    }
    // The cursor is at the centre of the screen, right over the cube at the origin.
    static InputFrame Frame() {
        InputFrame in;
        in.width = 1280;
        in.height = 720;
        in.cursorX = 640;
        in.cursorY = 360;
        return in;
    }
    CursorRequest Apply(const InputFrame& in, float dt = 0.5f) {
        return camera.ApplyInput(in, dt, scene, g, gizmo, status, {}, {});
    }
    Controlls camera;
    Gizmo gizmo;
    saveLoad status;
    std::vector<shapeProp> scene;
};

TEST_F(InputFrames, MovementKeys) {
    struct Case {
        const char* name;
        bool InputFrame::*key;
        bool ctrl;
        float3 moved;  // speed 2.5 for half a second
    };
    // Ctrl turns S and D into shortcuts, so they must not move the camera as well; W with Ctrl
    // still moves it.
    const Case cases[] = {
        {"W", &InputFrame::w, false, {0, 0, 1.25f}},  {"S", &InputFrame::s, false, {0, 0, -1.25f}},
        {"A", &InputFrame::a, false, {-1.25f, 0, 0}}, {"D", &InputFrame::d, false, {1.25f, 0, 0}},
        {"Q", &InputFrame::q, false, {0, -1.25f, 0}}, {"E", &InputFrame::e, false, {0, 1.25f, 0}},
        {"Ctrl+S", &InputFrame::s, true, {0, 0, 0}},  {"Ctrl+D", &InputFrame::d, true, {0, 0, 0}},
        {"Ctrl+W", &InputFrame::w, true, {0, 0, 1.25f}},
    };
    const std::string folder = "/nonexistent/kx-controls";
    windowState::PName = folder;  // Ctrl+S fails quietly into the status
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the camera back at (0, 0, -5); otherwise the movements would add up from case to
        // case.
        SetUp();
        InputFrame in = Frame();
        in.*c.key = true;
        in.leftCtrl = c.ctrl;
        Apply(in);
        ExpectNear(camera.position - float3{0, 0, -5}, c.moved, 1e-5f);
    }
    // While the interface has the keyboard the camera stays.
    SetUp();
    InputFrame in = Frame();
    in.w = true;
    in.uiWantsKeyboard = true;
    Apply(in);
    ExpectNear(camera.position, {0, 0, -5}, 0);
}

TEST_F(InputFrames, MouseLookStartsCapturedAndKeepsThePitch) {
    InputFrame in = Frame();
    in.middleButton = true;
    EXPECT_EQ(Apply(in), CursorRequest::Capture);
    EXPECT_FALSE(camera.cursorFree);
    in.cursorX = 500;  // the first sample only records the cursor
    Apply(in);
    ExpectNear(camera.front, {0, 0, 1}, 1e-6f);
    // Yaw starts at 90, so a rate of 0.1 degree per pixel makes it 100.
    in.cursorX = 400;  // 100 pixels left: 10 degrees more yaw
    Apply(in);
    EXPECT_NEAR(camera.yaw, 100, 1e-4f);
    // Five times 400 pixels would be 200 degrees at the same rate. The pitch stops at 89, short of
    // straight up, where front and the up axis would be parallel and leave the view without a
    // right vector.
    for (int i = 0; i < 5; ++i) {
        in.cursorY -= 400;  // far up
        Apply(in);
    }
    EXPECT_EQ(camera.pitch, 89);
    EXPECT_NEAR(length(camera.front), 1, 1e-5f);
    EXPECT_GT(camera.front.y, 0.99f);
    in.middleButton = false;
    EXPECT_EQ(Apply(in), CursorRequest::Release);
    EXPECT_TRUE(camera.cursorFree);
    // Set again on release, so the next capture begins by recording the cursor; otherwise the
    // distance it travelled in between would turn the camera.
    EXPECT_TRUE(camera.firstMouse);
    // Over the interface the capture does not start.
    in.middleButton = true;
    in.uiWantsMouse = true;
    EXPECT_EQ(Apply(in), CursorRequest::Keep);
    EXPECT_TRUE(camera.cursorFree);
}

TEST_F(InputFrames, ClickPicksUnlessTheInterfaceOrTheGizmoHasTheMouse) {
    InputFrame in = Frame();
    in.leftButton = true;
    Apply(in);
    EXPECT_EQ(windowState::currentShape, 0);
    // The button is still down from the frame before: picking follows the held button, not just
    // the press.
    in.cursorX = 100;  // empty space clears the selection
    Apply(in);
    EXPECT_EQ(windowState::currentShape, -1);
    // Back over the cube, so from here on just the flag under test keeps the selection at -1.
    in.cursorX = 640;
    gizmo.isUsing = true;
    Apply(in);
    EXPECT_EQ(windowState::currentShape, -1);
    gizmo.isUsing = false;
    g.uiHovered = true;
    Apply(in);
    EXPECT_EQ(windowState::currentShape, -1);
    g.uiHovered = false;
    in.uiWantsMouse = true;
    Apply(in);
    EXPECT_EQ(windowState::currentShape, -1);
}

TEST_F(InputFrames, DuplicateOncePerPressAndDeleteTheSelection) {
    windowState::currentShape = 0;
    InputFrame in = Frame();
    in.leftCtrl = in.d = true;
    Apply(in);
    Apply(in);  // still held
    ASSERT_EQ(scene.size(), 3u);
    EXPECT_EQ(scene[2].name, "Box_copy");
    // The copy shares the original's mesh instead of getting one of its own, and the selection
    // stays on the original.
    EXPECT_EQ(scene[2].meshId, scene[0].meshId);
    EXPECT_EQ(windowState::currentShape, 0);
    in.d = false;
    Apply(in);
    in.d = true;
    Apply(in);
    ASSERT_EQ(scene.size(), 4u);
    EXPECT_TRUE(windowState::changes);  // the copies are unsaved work

    windowState::changes = false;
    InputFrame del = Frame();
    del.del = true;
    windowState::currentShape = 1;
    // Read before the deletion, which moves this shape from index 2 to index 1.
    const uint64_t third = scene[2].meshId;
    Apply(del);
    Apply(del);  // held: the selection is gone after the first frame
    ASSERT_EQ(scene.size(), 3u);
    EXPECT_EQ(scene[0].name, "Box");
    EXPECT_EQ(scene[1].meshId, third);
    EXPECT_EQ(windowState::currentShape, -1);
    EXPECT_TRUE(windowState::changes);
}

TEST_F(InputFrames, DeleteAndModeKeysBelongToAFocusedTextField) {
    windowState::currentShape = 0;
    InputFrame typing = Frame();
    // Text entry is what blocks these keys: with uiWantsKeyboard alone the mode keys still act, as
    // the toggle test further down shows.
    typing.uiWantsKeyboard = typing.uiWantsText = true;
    for (bool InputFrame::*key : {&InputFrame::del, &InputFrame::key2, &InputFrame::key3}) {
        InputFrame k = typing;
        k.*key = true;
        Apply(k);
    }
    EXPECT_EQ(scene.size(), 2u);
    EXPECT_EQ(windowState::currentShape, 0);
    EXPECT_EQ(camera.gizmoMode, 0);
    // Ctrl shortcuts still act.
    InputFrame duplicate = typing;
    duplicate.leftCtrl = duplicate.d = true;
    Apply(duplicate);
    EXPECT_EQ(scene.size(), 3u);
}

TEST_F(InputFrames, ARefusedCtrlSIsShownAndKeepsTheLevelFile) {
    const OwnFolder own;
    const fs::path folder = own.path();
    windowState::PName = folder.string();
    windowState::LName = "Main";
    const fs::path level = folder / "Levels" / "Main.json";
    fs::create_directories(level.parent_path());
    const std::string old = "{\"shapes\": []}";
    std::ofstream(level) << old;
    std::vector<materialProp> materials(1);
    materials[0].name = "Hot";
    // JSON has no number for infinity, so the save must fail, and it must do so without touching
    // the level already on disk.
    materials[0].emission = std::numeric_limits<float>::infinity();
    // g is global: emptied here so that the count of two lines is exact, and again at the end so
    // that later tests do not inherit the error.
    g.errorLines.clear();
    g.errorPending = false;

    InputFrame in = Frame();
    in.leftCtrl = in.s = true;
    camera.ApplyInput(in, 0.1f, scene, g, gizmo, status, {}, materials);
    ASSERT_EQ(g.errorLines.size(), 2u);
    EXPECT_EQ(g.errorLines[0], "Cannot save material with non-finite values: Hot");
    EXPECT_TRUE(g.errorPending);
    std::ifstream in2(level, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in2), {}), old);
    g.errorLines.clear();
    g.errorPending = false;
}

TEST_F(InputFrames, EscapeClosesWindowsThenOpensTheStartMenu) {
    g.showContentWindow = true;
    windowState::currentShape = 1;
    InputFrame in = Frame();
    in.escape = true;
    // One press closes the window and drops the selection. The start menu needs a new press, after
    // a frame with Escape up; if the held key were read again, the same press would close one
    // window and open the next.
    Apply(in);
    EXPECT_FALSE(g.showContentWindow);
    EXPECT_EQ(windowState::currentShape, -1);
    Apply(in);  // held
    EXPECT_FALSE(g.showStartWindow);
    in.escape = false;
    Apply(in);
    in.escape = true;
    Apply(in);
    EXPECT_TRUE(g.showStartWindow);
    in.escape = false;
    Apply(in);
    in.escape = true;
    Apply(in);
    EXPECT_FALSE(g.showStartWindow);
}

TEST_F(InputFrames, ToggleKeysAndGizmoModes) {
    InputFrame in = Frame();
    in.uiWantsKeyboard = true;  // these act while the interface has the keyboard
    in.leftCtrl = in.space = true;
    // A toggle that acted on each held frame would flip twice in these two frames and end closed.
    Apply(in);
    Apply(in);
    EXPECT_TRUE(g.showContentWindow);
    in.leftCtrl = in.space = false;
    in.f1 = true;
    Apply(in);
    Apply(in);
    EXPECT_FALSE(g.uiVisible);
    in.f1 = false;
    // Mode 0 is tried last because it is also the starting mode; tried first, it would prove
    // nothing.
    const std::pair<bool InputFrame::*, int> modes[] = {{&InputFrame::key2, 1}, {&InputFrame::key3, 2},
                                                        {&InputFrame::key1, 0}};
    for (const auto& [key, mode] : modes) {
        InputFrame k = in;
        k.*key = true;
        Apply(k);
        EXPECT_EQ(camera.gizmoMode, mode);
    }
    // Space without Ctrl does nothing.
    in.space = true;
    Apply(in);
    EXPECT_TRUE(g.showContentWindow);
}

TEST_F(InputFrames, CtrlSWritesTheLevelOncePerPress) {
    const OwnFolder own;
    const fs::path folder = own.path();
    windowState::PName = folder.string();
    windowState::LName = "Main";
    windowState::Objects = {2, 0, 0, 0, 0, 0, 0, 0, 0};
    scene[1].position = {3, 1.5f, -2};
    const fs::path level = folder / "Levels" / "Main.json";
    fs::create_directories(level.parent_path());

    InputFrame in = Frame();
    in.leftCtrl = in.s = true;
    Apply(in);
    EXPECT_FALSE(status.failed) << status.message;
    ASSERT_TRUE(fs::exists(level));
    EXPECT_TRUE(fs::exists(saveLoad::objectInitPath(folder.string())));
    std::vector<shapeProp> read;
    std::vector<materialProp> materials;
    std::vector<std::string> sounds;
    std::string abi, ui, font;
    int32_t shadow = 0;
    std::vector<int32_t> counts;
    // A separate reader, so that the values checked come from the file and not from the object
    // that wrote it.
    saveLoad reader;
    reader.loadLevel(read, folder.string(), "Main", abi, shadow, counts, ui, font, materials, sounds);
    ASSERT_FALSE(reader.failed) << reader.message;
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[1].position, float3(3, 1.5f, -2));

    // With the file gone, a second save would show as the file coming back, which needs no
    // comparison of timestamps.
    fs::remove(level);
    Apply(in);  // held: no second save
    EXPECT_FALSE(fs::exists(level));
    in.s = false;
    Apply(in);
    in.s = true;
    Apply(in);
    EXPECT_TRUE(fs::exists(level));
}

TEST(PositionBox, ArgumentVectors) {
    struct Case {
        float3 position;
        float yaw, pitch;
        const char* text;
    };
    // Numbers have six decimals and no exponent: 1e6 becomes 1000000.000000. The double space
    // before "position", the spaces in the titles and the trailing comma for xmessage are part of
    // the expected text. The whole message is one vector element, so its spaces need no shell
    // quoting.
    const Case cases[] = {
        {{0, 0, -5}, 90, 0, "0.000000, 0.000000, -5.000000,  position, 90.000000 yaw, 0.000000 pitch"},
        {{1.5f, -2.25f, 1e6f}, -30.5f, 89, "1.500000, -2.250000, 1000000.000000,  position, -30.500000 yaw, "
                                           "89.000000 pitch"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(positionBox::ZenityArguments(c.position, c.yaw, c.pitch),
                  (std::vector<std::string>{"zenity", "--error", "--title= Position of Cam ",
                                            std::string("--text=") + c.text}));
        EXPECT_EQ(positionBox::XmessageArguments(c.position, c.yaw, c.pitch),
                  (std::vector<std::string>{"xmessage", "-center", "-buttons", "OK",
                                            std::string(" Position of Cam : ") + c.text + ", "}));
    }
}

}  // namespace
