// Frame cost of the player's user interface: the same level drawn without a document and with
// a document of 200 elements (coloured boxes with text), in one run; prints both and the ratio,
// and how many layout passes the measured frames made (none once the document has settled).
//   bench_ui <installation folder with Shaders/ and backends/> [seconds per measurement]
#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/frame_timing.h"
#include "bench/table_row.h"
#include "core/render/pipeline.h"
#include "runtime/camera.h"
#include "runtime/game_ui/ui_render_interface.h"
#include "ui/core.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720, kElements = 200;

std::string Document() {
    std::string rml = "<rml><head><style>"
                      ".cell { display: inline-block; width: 120px; height: 30px; margin: 2px; "
                      "background-color: #204080; color: #ffffff; font-size: 14px; border: 1px solid #ffffff; }"
                      "</style></head><body>";
    for (int i = 0; i < kElements; ++i)
        rml += "<div class=\"cell\" id=\"e" + std::to_string(i) + "\">item " + std::to_string(i) + "</div>";
    return rml + "</body></rml>";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <installation folder> [seconds]\n", argv[0]);
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const double seconds = argc > 2 ? std::atof(argv[2]) : 2.0;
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
    ui::SetRenderInterface(&render);
    const std::filesystem::path doc = std::filesystem::temp_directory_path() / "bench_ui.rml";
    std::ofstream(doc) << Document();
    ui::Context* ui = nullptr;
    ui::Document* document = nullptr;
    if (!ui::Initialise() ||
        !ui::LoadFontFace((root / "backends/RmlUi-master/Samples/assets/LatoLatin-Regular.ttf").string()) ||
        !(ui = ui::CreateContext("main", ui::Vector2i{kWidth, kHeight})) || !(document = ui->LoadDocument(doc.string()))) {
        std::fprintf(stderr, "bench_ui: document set-up failed\n");
        return 1;
    }
    document->Show();

    CameraState cam;
    cam.projection = camera::Projection(60, kWidth, kHeight);
    const float4x4 viewProj = camera::View(cam) * cam.projection;
    const std::vector<shapeProp> scene;
    const auto level = [&] {
        pipeline::RenderToTargets(lit, context.get(), swapChain->GetCurrentBackBufferRTV(),
                                  swapChain->GetDepthBufferDSV(), kWidth, kHeight, viewProj, device.get(), scene,
                                  materials);
    };
    const double bare = MillisecondsPerFrame(window, seconds, level);
    ui->Update();
    const auto layoutsBefore = document->LayoutCount();
    const double withDocument = MillisecondsPerFrame(window, seconds, [&] {
        level();
        ui->SetDimensions(ui::Vector2i{kWidth, kHeight});
        ui->Update();
        ui->Render();
    });
    std::printf("level ms/frame  with %d-element document ms/frame  ratio  layouts while measuring\n", kElements);
    std::printf("%14.3f  %33.3f  %5.2f  %llu\n", bare, withDocument, withDocument / bare,
                static_cast<unsigned long long>(document->LayoutCount() - layoutsBefore));
    TableRow("ui, " + std::to_string(kElements) + "-element document, against the level alone",
             Figure(withDocument, "ms", 2), Figure(bare, "ms", 2), withDocument / bare, "<= 1.30");

    ui::Shutdown();
    ui::SetRenderInterface(nullptr);
    render.ReleaseDeviceObjects();
    std::filesystem::remove(doc);
    lit.reset();
    pipeline::Shutdown();
    return 0;
}
