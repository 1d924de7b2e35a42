// The player's user-interface render interface on a real device and window.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "runtime/game_ui/ui_render_interface.h"
#include "tests/gfx/gl_test_window.h"
#include "tests/harness/own_folder.h"

namespace {

ui::Vertex V(float x, float y, ui::ColourbPremultiplied c, float u = 0, float v = 0) {
    return ui::Vertex{{x, y}, c, {u, v}};
}

// Two triangles covering the rectangle.
struct Quad {
    // Corners run clockwise on screen from the top left: (l, t), (r, t), (r, b), (l, b). The
    // indices 0 1 2 and 0 2 3 split the rectangle along the diagonal from corner 0 to corner 2,
    // and the texture coordinates run from 0 to 1, so a texture covers it exactly once.
    std::vector<ui::Vertex> vertices;
    std::vector<int> indices{0, 1, 2, 0, 2, 3};
    Quad(float l, float t, float r, float b, ui::ColourbPremultiplied c)
        : vertices{V(l, t, c, 0, 0), V(r, t, c, 1, 0), V(r, b, c, 1, 1), V(l, b, c, 0, 1)} {}
};

constexpr ui::ColourbPremultiplied kGreen{0, 255, 0, 255}, kWhite{255, 255, 255, 255};

// Gives a test a renderer set up for the window's own colour format and a black surface of 128 x
// 128 pixels. The window is declared before the renderer, so the renderer is destroyed first,
// while the device and context it was given still exist.
class UiRenderInterface : public ::testing::Test {
protected:
    void SetUp() override {
        KX_REQUIRE_WINDOW(window);
        ASSERT_TRUE(render.Initialize(window.device.get(), window.context.get(),
                                      window.swapChain->GetDesc().ColorBufferFormat, 128, 128));
        Clear();
    }
    // Binds the swap chain as the target before clearing, so a test can call this again between
    // cases and not read pixels left by the case before.
    void Clear() {
        window.context->SetRenderTargets(*window.swapChain);
        const float black[4] = {0, 0, 0, 1};
        window.context->ClearRenderTarget(black);
    }
    // Takes one quad through compile, render and release; texture 0 draws with the vertex colours
    // alone. A failed assertion here leaves only this method, not the test that called it.
    void Draw(const Quad& quad, ui::TextureHandle texture = 0) {
        const auto geometry = render.CompileGeometry(quad.vertices, quad.indices);
        ASSERT_NE(geometry, 0u);
        render.RenderGeometry(geometry, ui::Vector2f{}, texture);
        render.ReleaseGeometry(geometry);
    }
    GlTestWindow window{128, 128};
    RenderInterface render;
};

TEST_F(UiRenderInterface, SetUpRefusesMissingPartsAndEmptySurfaces) {
    struct Case {
        const char* what;
        bool device, context;
        gfx::TEXTURE_FORMAT format;
        int width, height;
    };
    const auto format = window.swapChain->GetDesc().ColorBufferFormat;
    const Case cases[] = {
        {"no device", false, true, format, 64, 64},      {"no context", true, false, format, 64, 64},
        {"no format", true, true, gfx::TEX_FORMAT_UNKNOWN, 64, 64}, {"zero width", true, true, format, 0, 64},
        {"zero height", true, true, format, 64, 0},
    };
    for (const Case& c : cases) {
        // A fresh object for each case, so a refused set-up cannot disturb the fixture's renderer.
        // Each case spoils one argument and keeps the others valid.
        RenderInterface other;
        EXPECT_FALSE(other.Initialize(c.device ? window.device.get() : nullptr,
                                      c.context ? window.context.get() : nullptr, c.format, c.width, c.height))
            << c.what;
    }
}

TEST_F(UiRenderInterface, NoTextureDrawsTheVertexColours) {
    Draw(Quad(10, 10, 60, 40, kGreen));
    window.Save("ui_ri_white_texture");
    // The quad covers x 10 to 60 and y 10 to 40. With the y axis flipped it would cover rows 88 to
    // 118 and this pixel would be black.
    EXPECT_TRUE(Near(window.Pixel(30, 20), 0, 255, 0));
    EXPECT_TRUE(Near(window.Pixel(80, 20), 0, 0, 0));
    EXPECT_TRUE(Near(window.Pixel(30, 60), 0, 0, 0));  // y grows downwards from the top-left corner
}

TEST_F(UiRenderInterface, TranslationMovesTheGeometry) {
    Quad quad(0, 0, 20, 20, kGreen);
    const auto geometry = render.CompileGeometry(quad.vertices, quad.indices);
    render.RenderGeometry(geometry, ui::Vector2f{50, 60}, 0);
    render.ReleaseGeometry(geometry);
    // The quad from 0 to 20 moved by (50, 60) covers x 50 to 70 and y 60 to 80, so this is its
    // centre. The next pixel is the centre of the place it would have without the translation.
    EXPECT_TRUE(Near(window.Pixel(60, 70), 0, 255, 0));
    EXPECT_TRUE(Near(window.Pixel(10, 10), 0, 0, 0));
}

TEST_F(UiRenderInterface, GeneratedTexturesNeedAllTheirBytes) {
    const std::vector<std::uint8_t> red(16, 0);
    std::vector<std::uint8_t> pixels;
    for (int i = 0; i < 4; ++i) pixels.insert(pixels.end(), {255, 0, 0, 255});
    // A 2 x 2 image needs 2 * 2 * 4 = 16 bytes, so 15 is one too few. The two calls after it have
    // enough bytes but a zero or negative side.
    EXPECT_EQ(render.GenerateTexture(std::span(pixels).first(15), ui::Vector2i{2, 2}), 0u);
    EXPECT_EQ(render.GenerateTexture(pixels, ui::Vector2i{0, 2}), 0u);
    EXPECT_EQ(render.GenerateTexture(pixels, ui::Vector2i{2, -1}), 0u);
    const auto texture = render.GenerateTexture(pixels, ui::Vector2i{2, 2});
    ASSERT_NE(texture, 0u);
    Draw(Quad(10, 10, 60, 40, kWhite), texture);
    EXPECT_TRUE(Near(window.Pixel(30, 20), 255, 0, 0));
    render.ReleaseTexture(texture);
    // 0 is what a refused texture returns, so releasing it has to be accepted.
    render.ReleaseTexture(0);
}

TEST_F(UiRenderInterface, GeometryWithBadIndicesIsRefused) {
    Quad quad(0, 0, 10, 10, kGreen);
    struct Case {
        const char* what;
        std::vector<int> indices;
        bool ok;
    };
    // The quad has four vertices, so 3 is the largest valid index and 4 the first one past the
    // end.
    const Case cases[] = {
        {"valid", {0, 1, 2}, true},
        {"index equal to the vertex count", {0, 1, 4}, false},
        {"negative index", {0, -1, 2}, false},
        {"no indices", {}, false},
    };
    for (const Case& c : cases) {
        const auto geometry = render.CompileGeometry(quad.vertices, c.indices);
        EXPECT_EQ(geometry != 0, c.ok) << c.what;
        render.ReleaseGeometry(geometry);
    }
    EXPECT_EQ(render.CompileGeometry({}, quad.indices), 0u);
    render.RenderGeometry(0, ui::Vector2f{}, 0);
    render.ReleaseGeometry(0);
}

TEST_F(UiRenderInterface, ScissorIsClampedToTheSurface) {
    struct Case {
        const char* what;
        bool on;
        ui::Rectanglei rect;
        bool insideDrawn, outsideDrawn;  // pixel (20, 20) and pixel (100, 100)
    };
    // The rectangles are two corners, not an origin and a size: {-50, -50, 40, 40} has to reach
    // pixel (20, 20), whereas a size of 40 would end it at -10. Clamped to the surface it becomes
    // 0 to 40, and {90, 90, 500, 500} becomes 90 to 128. An empty result draws nothing; it does
    // not switch the scissor off.
    const Case cases[] = {
        {"off", false, {0, 0, 0, 0}, true, true},
        {"partly outside", true, {-50, -50, 40, 40}, true, false},
        {"right part outside", true, {90, 90, 500, 500}, false, true},
        {"entirely outside", true, {200, 200, 300, 300}, false, false},
        {"zero area", true, {10, 10, 10, 60}, false, false},
    };
    for (const Case& c : cases) {
        Clear();
        render.EnableScissorRegion(c.on);
        render.SetScissorRegion(c.rect);
        Draw(Quad(0, 0, 128, 128, kGreen));
        EXPECT_EQ(Near(window.Pixel(20, 20), 0, 255, 0), c.insideDrawn) << c.what;
        EXPECT_EQ(Near(window.Pixel(100, 100), 0, 255, 0), c.outsideDrawn) << c.what;
    }
}

TEST_F(UiRenderInterface, ImageFilesLoadWithTheirSize) {
    // A 3 x 2 uncompressed true-colour TGA, rows from the top, all blue.
    const OwnFolder dir;
    const std::string path = (dir / "blue.tga").string();
    {
        // The stream lives in its own block so that it is flushed and closed before LoadTexture
        // reads the file.
        std::ofstream out(path, std::ios::binary);
        const unsigned char header[18] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 32, 0x28};
        out.write(reinterpret_cast<const char*>(header), sizeof header);
        // The length is given because the pixel holds zero bytes, at which a C string would end.
        for (int i = 0; i < 6; ++i) out.write("\xff\x00\x00\xff", 4);  // BGRA
    }
    ui::Vector2i size;
    const auto texture = render.LoadTexture(size, path);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(size.x, 3);
    EXPECT_EQ(size.y, 2);
    Draw(Quad(10, 10, 60, 40, kWhite), texture);
    // The file stores blue first; taken as RGBA without a swap, the pixel would come out red.
    EXPECT_TRUE(Near(window.Pixel(30, 20), 0, 0, 255));
    render.ReleaseTexture(texture);

    // A load that fails returns 0 and must leave the caller's size as it was.
    ui::Vector2i untouched{7, 7};
    EXPECT_EQ(render.LoadTexture(untouched, "/nonexistent/image.png"), 0u);
    EXPECT_EQ(render.LoadTexture(untouched, ""), 0u);
    EXPECT_EQ(untouched.x, 7);
}

}  // namespace
