// Editor frame cost with 1000 shapes: the scene alone (as the player draws it) against the
// editor's whole frame (scene, panels and their rendering), in one window, measured in turns.
// Run under a display: bench_editor_frame [installation folder] [frames per side]   (default: the build's bin/)
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "bench/install_folder.h"
#include "bench/table_row.h"
#include "bench/turns.h"
#include "core/render/device_glue.h"
#include "core/render/imgui_font.h"
#include "core/render/imgui_renderer.h"
#include "core/render/pipeline.h"
#include "core/scene/shapes.h"
#include "editor/controls.h"
#include "editor/device_globals.h"
#include "editor/gizmo.h"
#include "editor/panels/gui.h"
#include "editor/scene_view.h"
#include "editor/startup.h"

// Fills a project with 1000 shapes and a light, then times the same draw loop with and without the
// panel call. Everything hangs on one order: the window and device come first, then the scene and
// its materials, then the pipeline and ImGui renderer built on that device. The run lambda does
// all the timing, and its two modes share the window, scene and ImGui state. Teardown goes
// backwards, so that GL objects are released before their window.
constexpr int kTurns = 9;

int main(int argc, char** argv) {
    const std::filesystem::path root = InstallationFolder(argc, argv, 1);
    // Frames per side, spread over the turns.
    const int frames = std::max(1, (argc > 2 ? std::max(1, std::atoi(argv[2])) : 300) / kTurns);
    if (!glfwInit()) return 1;
    // Window hints act on the next glfwCreateWindow, so both hint calls must stay ahead of it.
    glfwWindowHint(GLFW_CLIENT_API, getGlfwClientApiHint());
    setDeviceWindowHints();
    GLFWwindow* window = glfwCreateWindow(1280, 720, "editor frame bench", nullptr, nullptr);
    if (!window || !createDeviceAndSwapChain(window, g_pDevice, g_pContext, g_pSwapChain) || !g_pDevice) {
        std::fprintf(stderr, "bench_editor_frame: no GL 4.5 window\n");
        return 1;
    }

    std::vector<shapeProp> scene;
    std::vector<materialProp> materials;
    std::vector<std::string> sounds;
    editorStartup::NewProject("bench-project", scene, materials, sounds);
    for (int i = 0; i < 1000; ++i) {
        g.newShape(i % 6, scene, materials);
        // Lays the shapes out 32 to a row, 4 rows high, in layers of 128. For i = 200 that is
        // column 8, row 2, layer 1, so the position is (-20, 5, 7.5).
        scene.back().position = {static_cast<float>(i % 32) * 2.5f - 40, static_cast<float>(i / 32 % 4) * 2.5f,
                                 static_cast<float>(i / 128) * 2.5f + 5};
    }
    g.newShape(kDLight, scene, materials);
    windowState::currentShape = 0;

    const gfx::SwapChainDesc& formats = g_pSwapChain->GetDesc();
    g_pPSO = pipeline::Initialize(g_pDevice.get(), formats.ColorBufferFormat, formats.DepthBufferFormat,
                                  root.string().c_str(), materials);
    if (!g_pPSO) {
        std::fprintf(stderr, "bench_editor_frame: renderer set-up failed with the resources of %s\n", root.c_str());
        return 1;
    }
    // Held by pointer so that it can be destroyed by hand below, before the device it was built
    // on.
    auto imgui = std::make_unique<ImGuiRenderer>(*g_pDevice, g_pSwapChain->GetDesc());
    ImGui_ImplGlfw_InitForOther(window, true);
    const std::filesystem::path font = root / "backends/imgui-master/misc/fonts/unifont-16.0.04.ttf";
    if (!AddImGuiFontFromFile(font.c_str(), 16.0f)) {
        std::fprintf(stderr, "bench_editor_frame: cannot load the font %s\n", font.c_str());
        return 1;
    }
    widgets::FileBrowser a, b, d, e;
    AudioSounds::RuntimeSounds loaded;
    AudioSounds::Engine engine;

    // Worked out once, before any timing, so each frame on both sides draws from the same view.
    const float4x4 viewProj = Controlls::makeViewMatrix(c.position, c.front) * c.projection;
    // Returns the mean milliseconds per frame. Without panels the ImGui frame is still begun and
    // rendered, so the two sides differ only in the one conditional call.
    auto run = [&](bool panels) {
        const auto start = std::chrono::steady_clock::now();
        // With the default 300 frames and 9 turns, each call draws 33 frames.
        for (int f = 0; f < frames; ++f) {
            glfwPollEvents();
            ImGui_ImplGlfw_NewFrame();
            imgui->NewFrame(formats.Width, formats.Height, formats.PreTransform);
            if (panels) g.render(scene, window, giz, a, materials, loaded, sounds, engine, d, b, e);
            RenderSceneView(viewProj, scene, materials);
            imgui->Render(*g_pContext);
            presentFrame(window, g_pSwapChain.get());
        }
        // Waits for the GPU inside the timed span; otherwise work still queued would be left out
        // of the figure.
        glFinish();
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / frames;
    };
    run(true);  // warm-up: buffers and fonts
    const Turns t = InTurns(kTurns, [&] { return run(true); }, [&] { return run(false); });
    // The difference of the two medians is the cost of the panels: 5.0 ms against 4.2 ms prints
    // 0.800.
    std::printf("shapes %zu, panels %.3f ms per frame\n", scene.size(), t.Ours().median - t.Peer().median);
    PrintTurns("editor frame against the scene alone (ms per frame)", t, "ms", 2);
    TableRow("editor frame, 1000 shapes, against the scene alone", Cell(t.Ours(), "ms", 2), Cell(t.Peer(), "ms", 2),
             t.Ratio(), "<= 1.30");

    // The GLFW backend goes first, while the window and the ImGui state it hooks into still exist.
    // The device goes after the objects made from it, and the window last.
    ImGui_ImplGlfw_Shutdown();
    imgui.reset();
    g_pPSO.reset();
    pipeline::Shutdown();
    g_pSwapChain.reset();
    g_pContext.reset();
    g_pDevice.reset();
    glfwDestroyWindow(window);
    glfwTerminate();
    return 0;
}
