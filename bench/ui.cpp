// Frame cost of the player's user interface: a document of 200 elements (coloured boxes with
// text) drawn through the player's render interface, against a bare OpenGL program drawing the
// very triangles, textures, blending and scissors of that frame (taken down as it was drawn),
// both after the same clear; and, for information, the level drawn with the document against
// the level alone. Each figure is the median of measurements taken in turns. Also prints how
// many layout passes the measured frames made (none once the document has settled) and how many
// pixels the two pictures of the document differ in.
//   bench_ui [installation folder with Shaders/ and backends/] [seconds per side]
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bare_ui.h"
#include "bench/frame_timing.h"
#include "bench/install_folder.h"
#include "bench/table_row.h"
#include "bench/turns.h"
#include "bench/ui_capture.h"
#include "core/render/pipeline.h"
#include "runtime/camera.h"
#include "runtime/game_ui/ui_render_interface.h"
#include "ui/core.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kElements = 200, kTurns = 9;

// Builds the measured document in memory. By the CSS box model a cell takes 120 + 2 + 4 = 126
// pixels across and 30 + 2 + 4 = 36 down with its border and margins, so ten fit in a row of 1280,
// and twenty such rows come to 720.
std::string Document() {
    std::string rml = "<rml><head><style>"
                      ".cell { display: inline-block; width: 120px; height: 30px; margin: 2px; "
                      "background-color: #204080; color: #ffffff; font-size: 14px; border: 1px solid #ffffff; }"
                      "</style></head><body>";
    for (int i = 0; i < kElements; ++i)
        rml += "<div class=\"cell\" id=\"e" + std::to_string(i) + "\">item " + std::to_string(i) + "</div>";
    return rml + "</body></rml>";
}

// The same clear before either side draws the document.
void Clear() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_FRAMEBUFFER_SRGB);
    glColorMaski(0, GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::vector<unsigned char> ReadBack() {
    std::vector<unsigned char> pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    glFinish();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

// Pixels whose red, green or blue differ by more than 2.
size_t Differences(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    size_t n = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > 2) {
                ++n;
                break;
            }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path root = InstallationFolder(argc, argv, 1);
    const double seconds = argc > 2 ? std::atof(argv[2]) : 2.0;
    const double turn = seconds / kTurns;
    BenchWindow bench;
    if (!bench.Open("bench_ui", kWidth, kHeight)) return 1;
    GLFWwindow* window = bench.window;
    gfx::RefPtr<gfx::Device>& device = bench.device;
    gfx::RefPtr<gfx::Context>& context = bench.context;
    gfx::RefPtr<gfx::SwapChain>& swapChain = bench.swapChain;
    std::vector<materialProp> materials(1);
    const gfx::SwapChainDesc& desc = swapChain->GetDesc();
    gfx::RefPtr<gfx::PipelineState> lit = pipeline::Initialize(device.get(), desc.ColorBufferFormat,
                                                               desc.DepthBufferFormat, root.c_str(), materials);
    RenderInterface render;
    if (!lit || !render.Initialize(device.get(), context.get(), desc.ColorBufferFormat, kWidth, kHeight)) {
        std::fprintf(stderr, "bench_ui: renderer set-up failed\n");
        return 1;
    }
    Recorder recorder(render);
    ui::SetRenderInterface(&recorder);
    const std::filesystem::path doc = std::filesystem::temp_directory_path() / ("bench_ui_" + std::to_string(getpid()) + ".rml");
    std::ofstream(doc) << Document();
    ui::Context* ui = nullptr;
    ui::Document* document = nullptr;
    const bool loaded =
        ui::Initialise() &&
        ui::LoadFontFace((root / "backends/RmlUi-master/Samples/assets/LatoLatin-Regular.ttf").string()) &&
        (ui = ui::CreateContext("main", ui::Vector2i{kWidth, kHeight})) && (document = ui->LoadDocument(doc.string()));
    std::filesystem::remove(doc);
    if (!loaded) {
        std::fprintf(stderr, "bench_ui: document set-up failed\n");
        return 1;
    }
    document->Show();

    const auto ours = [&] {
        ui->SetDimensions(ui::Vector2i{kWidth, kHeight});
        ui->Update();
        ui->Render();
    };
    // Settled, then one frame taken down; from then on the document draws through ours alone.
    for (int i = 0; i < 3; ++i) {
        Clear();
        ours();
    }
    recorder.recording = true;
    Clear();
    ours();
    recorder.recording = false;
    ui::SetRenderInterface(&render);
    BareUi bare;
    if (!bare.Build(recorder.frame, kWidth, kHeight)) return 1;
    size_t textured = 0;
    for (const CapturedDraw& d : recorder.frame.draws) textured += d.texture != 0;

    Clear();
    ours();
    const std::vector<unsigned char> ourPicture = ReadBack();
    Clear();
    bare.Draw();
    const size_t differ = Differences(ourPicture, ReadBack());

    CameraState cam;
    cam.projection = camera::Projection(60, kWidth, kHeight);
    const float4x4 viewProj = camera::View(cam) * cam.projection;
    const std::vector<shapeProp> scene;
    const auto level = [&] {
        pipeline::RenderToTargets(lit, context.get(), swapChain->GetCurrentBackBufferRTV(),
                                  swapChain->GetDepthBufferDSV(), kWidth, kHeight, viewProj, device.get(), scene,
                                  materials);
    };

    const auto layoutsBefore = document->LayoutCount();
    const Turns against = InTurns(
        kTurns,
        [&] {
            return MillisecondsPerFrame(window, turn, [&] {
                Clear();
                ours();
            });
        },
        [&] {
            return MillisecondsPerFrame(window, turn, [&] {
                Clear();
                bare.Draw();
            });
        });
    const Turns withLevel = InTurns(
        kTurns,
        [&] {
            return MillisecondsPerFrame(window, turn, [&] {
                level();
                ours();
            });
        },
        [&] { return MillisecondsPerFrame(window, turn, level); });

    std::printf("captured frame: %zu draws (%zu textured), %zu geometries, %zu textures; the bare picture differs in "
                "%zu of %d pixels\n",
                recorder.frame.draws.size(), textured, recorder.frame.geometries.size(),
                recorder.frame.textures.size(), differ, kWidth * kHeight);
    std::printf("layout passes while measuring: %llu\n",
                static_cast<unsigned long long>(document->LayoutCount() - layoutsBefore));
    PrintTurns("document through the render interface against bare GL (ms per frame)", against, "ms", 2);
    PrintTurns("level with the document against the level alone (ms per frame)", withLevel, "ms", 2);
    const std::string name = "ui, " + std::to_string(kElements) + "-element document";
    TableRow(name + ", against bare GL drawing the same", Cell(against.Ours(), "ms", 2), Cell(against.Peer(), "ms", 2),
             against.Ratio(), "<= 1.10");
    TableRow(name + ", with the level, against the level alone", Cell(withLevel.Ours(), "ms", 2),
             Cell(withLevel.Peer(), "ms", 2), withLevel.Ratio(), "none");

    ui::Shutdown();
    ui::SetRenderInterface(nullptr);
    render.ReleaseDeviceObjects();
    lit.reset();
    pipeline::Shutdown();
    return 0;
}
