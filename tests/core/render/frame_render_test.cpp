// Whole frames drawn by the renderer into a real window: lighting, shadows, transparency,
// outlines, skinning and the fallback textures, checked by their pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>

#include "core/render/pipeline.h"
#include "runtime/animation/animation.h"
#include "runtime/camera.h"
#include "tests/gfx/gl_test_window.h"
#include "tests/harness/own_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace gfx;

constexpr int kSize = 256;

// A unit cube with its own mesh id, faces wound clockwise seen from outside.
shapeProp Cube(float3 position, float3 scale = {1, 1, 1}, float3 rotation = {0, 0, 0}) {
    shapeProp s;
    s.type = 10;
    s.name = "test cube";
    const float3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const float3& n : normals) {
        const float3 up = std::fabs(n.y) > 0.5f ? float3{0, 0, 1} : float3{0, 1, 0};
        const float3 right = cross(up, -n);  // as seen from outside, left-handed
        const float3 c = n * 0.5f, u = right * 0.5f, v = up * 0.5f;
        const uint32_t base = static_cast<uint32_t>(s.vert.size());
        for (const float3& p : {c - u - v, c - u + v, c + u + v, c + u - v}) s.vert.push_back({p.x, p.y, p.z, 1});
        s.indices.insert(s.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    s.position = position;
    s.scale = scale;
    s.rotation = rotation;
    return s;
}

shapeProp DirectionalLight(float3 direction, float intensity = 1.0f) {
    shapeProp l;
    l.type = kDLight;
    l.lightDirection = direction;
    l.lightIntensity = intensity;
    l.color = {1, 1, 1};
    return l;
}

materialProp Material(float3 color, float transparency = 0) {
    materialProp m;
    m.color = color;
    m.transparency = transparency;
    return m;
}

int Brightness(const std::array<int, 4>& p) { return p[0] + p[1] + p[2]; }

class FrameRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { window = new GlTestWindow(kSize, kSize); }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }
    void SetUp() override {
        KX_REQUIRE_WINDOW(w);
        ASSERT_NE(std::getenv("KX_BIN"), nullptr);
        windowState::shadowMap = 1024;
        windowState::ambientIntensity = 0.02f;
        windowState::currentShape = -1;
        windowState::PName = project.path().string();  // an empty project: no texture file is found
        pipeline::DirectionalShadowsEnabled = true;
        pipeline::s_Variant = pipeline::Variant::Editor;
        cam = CameraState{};
        cam.projection = camera::Projection(60, kSize, kSize);
    }
    void TearDown() override {
        lit.reset();
        pipeline::Shutdown();
        pipeline::s_Variant = pipeline::Variant::Editor;
    }

    OwnFolder project;

    void Draw(const std::vector<shapeProp>& shapes, const std::vector<materialProp>& materials, const char* name) {
        if (!lit) {
            const SwapChainDesc& d = w.swapChain->GetDesc();
            lit = pipeline::Initialize(w.device.get(), d.ColorBufferFormat, d.DepthBufferFormat, std::getenv("KX_BIN"),
                                       materials);
            ASSERT_TRUE(lit);
        }
        const float4x4 viewProj = camera::View(cam) * cam.projection;
        pipeline::RenderToTargets(lit, w.context.get(), w.swapChain->GetCurrentBackBufferRTV(),
                                  w.swapChain->GetDepthBufferDSV(), kSize, kSize, viewProj, w.device.get(), shapes,
                                  materials);
        w.Save(name);
    }
    // Camera at p looking at the origin.
    void LookAtOriginFrom(float3 p, float3 up = {0, 1, 0}) {
        cam.position = p;
        cam.forward = -p;
        cam.up = up;
    }

    static GlTestWindow* window;
    GlTestWindow& w = *window;
    CameraState cam;
    RefPtr<PipelineState> lit;
};

GlTestWindow* FrameRenderTest::window = nullptr;

TEST_F(FrameRenderTest, EmptySceneShowsTheClearColour) {
    Draw({}, {}, "frame_empty");
    // 0.2 in linear light is about 124 in sRGB.
    EXPECT_TRUE(Near(w.Pixel(kSize / 2, kSize / 2), 124, 124, 124, 3));
}

TEST_F(FrameRenderTest, CubeIsLitOnTheLightsSideOnly) {
    LookAtOriginFrom({0, 0, -4});
    // Turned 45 degrees about y: the camera sees a face towards -x and a face towards +x.
    std::vector<shapeProp> scene{Cube({0, 0, 0}, {1, 1, 1}, {0, 45, 0}), DirectionalLight({-1, 0, 0})};
    Draw(scene, {}, "frame_lit_cube");
    const auto litSide = w.Pixel(kSize / 2 + 20, kSize / 2);  // face towards +x, facing the light
    const auto darkSide = w.Pixel(kSize / 2 - 20, kSize / 2);
    EXPECT_GT(Brightness(litSide), Brightness(darkSide) + 150) << litSide[0] << " vs " << darkSide[0];
    EXPECT_TRUE(Near(w.Pixel(3, 3), 124, 124, 124, 3));  // background
}

TEST_F(FrameRenderTest, CubeCastsAShadowOnThePlane) {
    LookAtOriginFrom({0, 12, 0.01f}, {0, 0, 1});  // looking down; screen right is world +x
    windowState::ambientIntensity = 0.1f;
    shapeProp floor = Cube({0, -0.5f, 0}, {20, 1, 20});
    shapeProp box = Cube({0, 1.5f, 0});
    floor.MatAssignments[-1] = box.MatAssignments[-1] = 0;
    // The light travels down and towards -x: the shadow of the box (heights 1 to 2) covers
    // world x from -2.5 to -0.5 on the floor, about 18 pixels per unit from this height.
    std::vector<shapeProp> scene{floor, box, DirectionalLight({-1, -1, 0})};
    std::vector<materialProp> white{Material({1, 1, 1})};
    Draw(scene, white, "frame_shadow");
    const auto inShadow = w.Pixel(kSize / 2 - 28, kSize / 2), outside = w.Pixel(kSize / 2 + 28, kSize / 2);
    EXPECT_GT(Brightness(outside), Brightness(inShadow) + 150)
        << Brightness(outside) << " vs " << Brightness(inShadow);

    // Moved along z (screen up), the shadow moves with it: nothing is mirrored.
    scene[1].position.z = 3;
    Draw(scene, white, "frame_shadow_moved");
    const int up = 3 * 18;
    EXPECT_GT(Brightness(w.Pixel(kSize / 2 + 28, kSize / 2 - up)), Brightness(w.Pixel(kSize / 2 - 28, kSize / 2 - up)) + 150);
    EXPECT_NEAR(Brightness(w.Pixel(kSize / 2 - 28, kSize / 2 + up)), Brightness(w.Pixel(kSize / 2 + 28, kSize / 2 + up)), 12);
    scene[1].position.z = 0;

    pipeline::DirectionalShadowsEnabled = false;
    Draw(scene, white, "frame_shadow_off");
    EXPECT_NEAR(Brightness(w.Pixel(kSize / 2 - 28, kSize / 2)), Brightness(w.Pixel(kSize / 2 + 28, kSize / 2)), 12);
}

// Plates just in front of a wall: each must shadow it, for a light along the wall's normal and
// one at 60 degrees to it. The wall's front face is the plane z = 0, facing the camera side (-z);
// a 1.2-unit plate's back face stands gap units in front of it. The camera looks from the +x side
// at the plate's +x edge: the perpendicular light's shadow shows in the strip under the edge, the
// tilted light's (moved by gap * tan 60 along +x) in the strip beyond it.
TEST_F(FrameRenderTest, PlatesCloseToAWallShadowIt) {
    windowState::ambientIntensity = 0.02f;
    const float tan60 = std::tan(60 * 3.1415927f / 180);
    const float3 edge{0.6f, 0, 0};
    cam.position = edge + float3{2.5f * std::sin(60 * 3.1415927f / 180), 0, -2.5f * 0.5f};
    cam.forward = edge - cam.position;
    cam.up = {0, 1, 0};
    const float4x4 viewProj = camera::View(cam) * cam.projection;
    auto pixelOf = [&](float3 p) {
        const float4 c = float4{p.x, p.y, p.z, 1} * viewProj;
        return std::array<int, 2>{static_cast<int>((c.x / c.w * 0.5f + 0.5f) * kSize),
                                  static_cast<int>((0.5f - c.y / c.w * 0.5f) * kSize)};
    };
    std::vector<materialProp> white{Material({1, 1, 1})};
    const struct {
        const char* name;
        float3 direction;
    } lights[] = {{"perpendicular", {0, 0, 1}}, {"60 degrees", {0.8660254f, 0, 0.5f}}};
    for (const auto& light : lights)
        for (const float gap : {0.1f, 0.2f, 1.0f}) {
            std::ostringstream name;
            name << "frame_plate_" << (light.direction.x > 0 ? "60" : "90") << "_" << gap;
            SCOPED_TRACE(name.str());
            shapeProp wall = Cube({0, 0, 0.1f}, {10, 10, 0.2f});
            shapeProp plate = Cube({0, 0, -gap - 0.025f}, {1.2f, 1.2f, 0.05f});
            wall.MatAssignments[-1] = plate.MatAssignments[-1] = 0;
            std::vector<shapeProp> scene{wall, plate, DirectionalLight(light.direction)};
            Draw(scene, white, name.str().c_str());
            // In the visible part of the shadow, and a wall point clear of any shadow.
            const float side = light.direction.x > 0 ? 1.0f : -1.0f;
            const auto shaded = pixelOf({0.6f + side * 0.5f * gap * tan60, 0, 0});
            const auto open = pixelOf({0.6f, 1.2f, 0});
            const int dark = Brightness(w.Pixel(shaded[0], shaded[1])), bright = Brightness(w.Pixel(open[0], open[1]));
            EXPECT_LT(dark, 200) << "at " << shaded[0] << "," << shaded[1];
            EXPECT_GT(bright, dark + 200) << "at " << open[0] << "," << open[1];
        }
}

// A face that the light meets at 2 degrees is lit (or shadowed) evenly: no stripes where the
// shadow map's texels cross it.
TEST_F(FrameRenderTest, FaceUnderGrazingLightHasNoStripes) {
    LookAtOriginFrom({0, 0, -3});
    windowState::ambientIntensity = 0.02f;
    const float graze = 2 * 3.1415927f / 180;
    // Coming from the upper right, nearly along the face (normal -z) that the camera sees.
    const float3 towardLight{std::cos(graze) * 0.7071068f, std::cos(graze) * 0.7071068f, -std::sin(graze)};
    shapeProp box = Cube({0, 0, 0}, {1.5f, 1.5f, 1.5f});
    box.MatAssignments[-1] = 0;
    // Strong enough that the face's small share of the light shows well above the ambient.
    std::vector<shapeProp> scene{box, DirectionalLight(-towardLight, 12)};
    std::vector<materialProp> white{Material({1, 1, 1})};
    for (const int mapSize : {1024, 2048}) {
        SCOPED_TRACE(mapSize);
        windowState::shadowMap = mapSize;
        Draw(scene, white, mapSize == 1024 ? "frame_grazing_1024" : "frame_grazing_2048");
        // The face covers the middle of the view; look inside its border.
        int lo = 1000, hi = 0;
        double sum = 0, sumSq = 0;
        int n = 0;
        for (int y = kSize / 2 - 50; y <= kSize / 2 + 50; y += 2)
            for (int x = kSize / 2 - 50; x <= kSize / 2 + 50; x += 2) {
                const int b = Brightness(w.Pixel(x, y));
                lo = std::min(lo, b);
                hi = std::max(hi, b);
                sum += b;
                sumSq += double(b) * b;
                ++n;
            }
        const double mean = sum / n, variance = sumSq / n - mean * mean;
        EXPECT_LT(variance, 4.0) << "brightness " << lo << " to " << hi << ", mean " << mean;
        EXPECT_LE(hi - lo, 9);
    }
}

TEST_F(FrameRenderTest, TransparentShapeBlendsOverAnOpaqueOne) {
    LookAtOriginFrom({0, 0, -5});
    windowState::ambientIntensity = 1.0f;  // colours straight from the materials
    shapeProp back = Cube({0, 0, 2}, {3, 3, 0.2f});
    back.MatAssignments[-1] = 0;
    shapeProp front = Cube({0, 0, 0}, {1, 1, 0.2f});
    front.MatAssignments[-1] = 1;
    // Given front first: the transparent pass must still draw it after the opaque one.
    std::vector<shapeProp> scene{front, back};
    std::vector<materialProp> materials{Material({1, 0, 0}), Material({0, 0, 1}, 0.5f)};
    Draw(scene, materials, "frame_transparent");
    const auto behind = w.Pixel(kSize / 2 + 35, kSize / 2);
    const auto blended = w.Pixel(kSize / 2, kSize / 2);
    EXPECT_GT(behind[0], 200);
    EXPECT_LT(behind[2], 30);
    EXPECT_GT(blended[0], 120);  // red shows through
    EXPECT_GT(blended[2], 120);  // blue on top
}

TEST_F(FrameRenderTest, OutlineSurroundsTheSelectedShapeOnly) {
    LookAtOriginFrom({0, 0, -5});
    std::vector<shapeProp> scene{Cube({-1.2f, 0, 0}), Cube({1.2f, 0, 0})};
    windowState::currentShape = 0;
    Draw(scene, {}, "frame_outline");
    auto orange = [](const std::array<int, 4>& p) { return p[0] > 200 && p[1] > 120 && p[1] < 220 && p[2] < 90; };
    // Scan the middle row: orange appears around the selected (left on screen is world +x
    // for this camera) cube and never around the other.
    int orangeLeft = 0, orangeRight = 0;
    for (int x = 0; x < kSize; ++x) {
        if (!orange(w.Pixel(x, kSize / 2))) continue;
        (x < kSize / 2 ? orangeLeft : orangeRight)++;
    }
    EXPECT_TRUE((orangeLeft > 0) != (orangeRight > 0)) << orangeLeft << " " << orangeRight;
    EXPECT_FALSE(orange(w.Pixel(kSize / 2, kSize / 2)));
    EXPECT_FALSE(orange(w.Pixel(3, 3)));

    windowState::currentShape = -1;
    Draw(scene, {}, "frame_no_outline");
    for (int x = 0; x < kSize; ++x) EXPECT_FALSE(orange(w.Pixel(x, kSize / 2))) << x;
}

TEST_F(FrameRenderTest, SkinnedMeshFollowsItsBone) {
    LookAtOriginFrom({0, 0, -6});
    windowState::ambientIntensity = 1.0f;
    shapeProp skinned = Cube({0, 0, 0});
    skinned.bones.resize(1);
    for (uint32_t i = 0; i < skinned.vert.size(); ++i) skinned.bones[0].weights.push_back({i, 1.0f});
    skinned.skins.resize(1);
    skinned.skins[0].boneIndices = {0};
    std::vector<shapeProp> scene{skinned};
    Draw(scene, {}, "frame_skin_rest");
    const auto centre = w.Pixel(kSize / 2, kSize / 2);
    EXPECT_FALSE(Near(centre, 124, 124, 124, 3));

    scene[0].jointMatrices = {{float4x4::Translation(0, 2, 0)}};
    Draw(scene, {}, "frame_skin_moved");
    EXPECT_TRUE(Near(w.Pixel(kSize / 2, kSize / 2), 124, 124, 124, 3));  // moved away
    EXPECT_FALSE(Near(w.Pixel(kSize / 2, kSize / 2 - 60), 124, 124, 124, 3));  // now above
}

TEST_F(FrameRenderTest, AnimatedBoneMovesTheSkinnedMeshOnScreen) {
    LookAtOriginFrom({0, 0, -6});
    windowState::ambientIntensity = 1.0f;
    shapeProp skinned = Cube({0, 0, 0});
    skinned.nodes.resize(1);
    skinned.bones.resize(1);
    skinned.bones[0].nodeIndex = 0;
    skinned.bones[0].inverseBindMatrix = float4x4::Identity();
    for (uint32_t i = 0; i < skinned.vert.size(); ++i) skinned.bones[0].weights.push_back({i, 1.0f});
    skinned.skins.resize(1);
    skinned.skins[0].boneIndices = {0};
    // One clip: the bone's node rises two units in the first second and stays there.
    shapeAnimation rise;
    rise.end = 1;
    shapeAnimationSampler keys;
    keys.inputTimes = {0, 1};
    keys.outputValues = {0, 0, 0, 0, 2, 0};
    rise.samplers.push_back(keys);
    shapeAnimationChannel channel;
    channel.targetNodeIndex = 0;
    channel.path = kPathTranslation;
    channel.valuesPerKey = 3;
    rise.channels.push_back(channel);
    skinned.animations.push_back(rise);
    skinned.animationLoop = false;
    std::vector<shapeProp> scene{skinned};

    Anim::UpdateAnims(scene, 0);
    Draw(scene, {}, "frame_anim_start");
    EXPECT_FALSE(Near(w.Pixel(kSize / 2, kSize / 2), 124, 124, 124, 3));
    EXPECT_TRUE(Near(w.Pixel(kSize / 2, kSize / 2 - 60), 124, 124, 124, 3));

    Anim::UpdateAnims(scene, 1.5f);
    Draw(scene, {}, "frame_anim_end");
    EXPECT_TRUE(Near(w.Pixel(kSize / 2, kSize / 2), 124, 124, 124, 3));
    EXPECT_FALSE(Near(w.Pixel(kSize / 2, kSize / 2 - 60), 124, 124, 124, 3));
}

// Counts, over the middle of the view, pixels in the material's colour and checker squares.
struct Coverage {
    int total = 0, own = 0, checkerBright = 0, checkerBlack = 0;
};

Coverage Sample(const GlTestWindow& w, const std::array<int, 3>& colour) {
    Coverage c;
    for (int y = kSize / 4; y < kSize * 3 / 4; y += 4)
        for (int x = kSize / 4; x < kSize * 3 / 4; x += 4) {
            const auto p = w.Pixel(x, y);
            ++c.total;
            if (Near(p, colour[0], colour[1], colour[2], 4)) ++c.own;
            else if (Brightness(p) < 15) ++c.checkerBlack;
            else if (p[1] < 20 && p[0] > 60) ++c.checkerBright;
        }
    return c;
}

TEST_F(FrameRenderTest, CheckerOnlyWhereAMaterialTextureFailed) {
    LookAtOriginFrom({0, 3, 0.01f}, {0, 0, 1});
    windowState::ambientIntensity = 1.0f;
    // A floor seen from above: its planar texture coordinates vary across the screen.
    shapeProp wall = Cube({0, 0, 0}, {4, 0.1f, 4});
    wall.MatAssignments[-1] = 0;
    std::vector<shapeProp> scene{wall};
    std::vector<materialProp> untextured{Material({0.8f, 0.4f, 0.1f})};
    std::vector<materialProp> failing{Material({1, 0, 0})};
    failing[0].TexPath = "no such texture.png";
    // Without a material the vertex colours show: none assigned (a light's shape), and a material
    // that no longer exists.
    shapeProp unassigned = wall;
    unassigned.MatAssignments.clear();
    unassigned.VColors.assign(unassigned.vert.size(), {0.8f, 0.4f, 0.1f});
    shapeProp gone = unassigned;
    gone.MatAssignments[-1] = 7;
    // Ambient 1 and no light: the lit colour is the material's colour, written to the sRGB target.
    auto encoded = [](float c) {
        const float e = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1 / 2.4f) - 0.055f;
        return static_cast<int>(std::lround(e * 255));
    };
    const std::array<int, 3> orange{encoded(0.8f), encoded(0.4f), encoded(0.1f)};

    const struct {
        pipeline::Variant variant;
        const char* name;
        std::vector<shapeProp> scene;
        const std::vector<materialProp>& materials;
        bool ownColour;  // else the checker
    } cases[] = {
        {pipeline::Variant::Editor, "frame_editor_untextured", scene, untextured, true},
        {pipeline::Variant::Player, "frame_player_untextured", scene, untextured, true},
        {pipeline::Variant::Editor, "frame_editor_failed_texture", scene, failing, false},
        {pipeline::Variant::Player, "frame_player_failed_texture", scene, failing, false},
        {pipeline::Variant::Editor, "frame_editor_no_material", {unassigned}, untextured, true},
        {pipeline::Variant::Player, "frame_player_no_material", {unassigned}, untextured, true},
        {pipeline::Variant::Editor, "frame_editor_material_gone", {gone}, untextured, true},
        {pipeline::Variant::Player, "frame_player_material_gone", {gone}, untextured, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lit.reset();
        pipeline::Shutdown();
        pipeline::s_Variant = c.variant;
        testing::internal::CaptureStderr();
        Draw(c.scene, c.materials, c.name);
        const std::string err = testing::internal::GetCapturedStderr();
        const Coverage got = Sample(w, orange);
        if (c.ownColour) {
            EXPECT_EQ(got.own, got.total) << got.checkerBright << " checker pixels";
            EXPECT_EQ(err, "");
        } else {
            // Magenta (editor, untinted) or red (player, tinted) squares between black ones.
            EXPECT_EQ(got.own, 0);
            EXPECT_GT(got.checkerBright, got.total / 4);
            EXPECT_GT(got.checkerBlack, got.total / 4);
        }
    }
    EXPECT_TRUE(pipeline::s_FallbackTextureSRV);  // the player's linear checker
}

TEST_F(FrameRenderTest, ShapeWithBadIndicesIsSkippedAndTheRestDraws) {
    LookAtOriginFrom({0, 0, -5});
    windowState::ambientIntensity = 1.0f;
    shapeProp bad = Cube({-1.2f, 0, 0});
    bad.name = "broken mesh";
    bad.indices.back() = 999;
    std::vector<shapeProp> scene{bad, Cube({1.2f, 0, 0})};
    testing::internal::CaptureStderr();
    Draw(scene, {}, "frame_bad_indices");
    Draw(scene, {}, "frame_bad_indices");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "Failed to create GPU buffers for mesh broken mesh\n");  // once
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    int drawn = 0;
    for (int x = 0; x < kSize; ++x)
        if (!Near(w.Pixel(x, kSize / 2), 124, 124, 124, 3)) ++drawn;
    EXPECT_GT(drawn, 20);  // the good cube
    EXPECT_LT(drawn, kSize / 2);
}

}  // namespace
