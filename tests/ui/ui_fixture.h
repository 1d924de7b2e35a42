// A running document layer on the test GL interface, with files in a fresh folder.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "gl_render_interface.h"
#include "tests/harness/display_check.h"
#include "ui/core.h"

namespace uitest {

// Fixed path of the font SetUp loads; a machine without this file fails there, before a test body
// runs.
inline const char* kFont = "/usr/share/fonts/truetype/lato/Lato-Regular.ttf";

class UiTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 400, kHeight = 300;

    // The render interface goes in first because Initialise returns false without one. The font is
    // loaded before any document because a document's DrawContainer reads the default family once,
    // when it is built.
    void SetUp() override {
        render = std::make_unique<GLRenderInterface>(kWidth, kHeight);
        KX_REQUIRE_DISPLAY(render->Ok(), "no GL 3.3 context");
        ui::SetRenderInterface(render.get());
        ASSERT_TRUE(ui::Initialise());
        ASSERT_TRUE(ui::LoadFontFace(kFont));
        context = ui::CreateContext("main", ui::Vector2i{kWidth, kHeight});
        ASSERT_NE(context, nullptr);
        // One folder per process and test: suites share test names, and test runs may overlap.
        dir = std::filesystem::temp_directory_path() /
              ("kx-ui-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so a folder left by a run that ended before TearDown can have
        // this same name; its files must not leak into this test.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }

    void TearDown() override {
        // Shutdown runs while the render interface still exists, because each document releases
        // its geometry and textures through it. Resetting render first would leave those calls
        // with a dangling pointer.
        ui::Shutdown();
        ui::SetRenderInterface(nullptr);
        render.reset();
        std::filesystem::remove_all(dir);
    }

    std::string Write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    }

    ui::Document* Load(const std::string& rml) {
        ui::Document* document = context->LoadDocument(Write("doc.rml", rml));
        // Documents start hidden, and both drawing and hit testing skip hidden ones.
        if (document) document->Show();
        return document;
    }

    // One frame: layout when needed, draw, read the pixels back.
    void Frame() {
        // Update must come before Render, which only draws the list that Update compiled.
        context->Update();
        render->BeginFrame();
        context->Render();
        render->ReadBack();
    }

    void SaveShot(const std::string& name) {
        const char* out = std::getenv("KX_TEST_OUT");
        if (!out) return;
        std::filesystem::create_directories(out);
        render->SavePpm((std::filesystem::path(out) / (name + ".ppm")).string());
    }

    std::unique_ptr<GLRenderInterface> render;
    ui::Context* context = nullptr;
    std::filesystem::path dir;
};

// The tolerance is inclusive and alpha is not compared: with the default 24, a channel of 231
// matches 255 and 230 does not.
inline bool Near(Rgba p, int r, int g, int b, int tolerance = 24) {
    return std::abs(p.r - r) <= tolerance && std::abs(p.g - g) <= tolerance && std::abs(p.b - b) <= tolerance;
}

}  // namespace uitest
