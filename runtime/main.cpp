// KX_Sim: plays the project in the working directory.
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/render/device_glue.h"
#include "core/render/imgui_font.h"
#include "core/render/imgui_renderer.h"
#include "core/render/pipeline.h"
#include "core/scene/scene.h"
#include "core/system/build_config.h"
#include "core/system/cleanup_stack.h"
#include "core/system/error_handler.h"
#include "runtime/animation/animation.h"
#include "runtime/camera.h"
#include "runtime/device_globals.h"
#include "runtime/game_ui/gui.h"
#include "runtime/host/host_table.h"
#include "runtime/host/host_ui.h"
#include "runtime/host/host_video.h"
#include "runtime/host/module_loader.h"
#include "runtime/level_audio.h"
#include "runtime/physics/physics.h"
#include "runtime/project_folder.h"
#include "runtime/project_load.h"
#include "runtime/startup_prefetch.h"

namespace {

constexpr const char* kInitError = "Initialization Error";
constexpr const char* kWindowTitle = "Kelvara Engine™";
constexpr const char* kDebugFont = "backends/imgui-master/misc/fonts/unifont-16.0.04.ttf";
constexpr float kDebugFontSize = 16.0f;

// Undo steps of start-up. Each stage pushes its release here, and a fatal error, a failed
// interface set-up and the normal end all run the same stack.
CleanupStack g_startup;

// Releases what start-up created so far, newest first, then reports and exits.
[[noreturn]] void Fatal(const std::string& title, const std::string& message) {
    // Must come before the error is shown: that call does not return, so the destructors of main's
    // locals would not do this work.
    g_startup.RunAll();
    ErrorHandler::ShowFatalError(title, message);
}

// The swap chain and context go before the device that created them. Resetting an empty pointer
// does nothing, so this also suits a device that was only partly created.
void ReleaseDeviceObjects() {
    g_pSwapChain.reset();
    g_pContext.reset();
    g_pDevice.reset();
}

}  // namespace

int main(int argc, char** argv) {
    configureRendererFromArgs(argc, argv);
    ErrorHandler::InstallSignalHandlers();

    std::vector<shapeProp> scene;
    std::vector<materialProp> materials;
    std::vector<std::string> sounds;
    AudioSounds::RuntimeSounds loadedSounds;
    AudioSounds::Engine audioEngine;
    windowState::currentShape = -1;
    windowState::changes = false;

    if (glfwInit() != GLFW_TRUE) Fatal(kInitError, "Failed to initialize GLFW");
    g_startup.Push([] { glfwTerminate(); });

    // While the window and the device are made (the longest wait of the start-up).
    Prefetched prefetched;
    std::thread prefetch = StartPrefetch(kDebugFont, kDebugFontSize, prefetched);
    g_startup.Push([&prefetch] {
        if (prefetch.joinable()) prefetch.join();
    });

    glfwWindowHint(GLFW_CLIENT_API, getGlfwClientApiHint());
    setDeviceWindowHints();
    GLFWwindow* window = glfwCreateWindow(1280, 720, kWindowTitle, nullptr, nullptr);
    if (!window) Fatal(kInitError, "Failed to create GLFW window");
    g_startup.Push([window] { glfwDestroyWindow(window); });

    g_startup.Push(ReleaseDeviceObjects);
    if (!createDeviceAndSwapChain(window, g_pDevice, g_pContext, g_pSwapChain))
        Fatal(kInitError, "Failed to create the rendering device and swap chain");
    if (!g_pDevice || !g_pContext || !g_pSwapChain)
        Fatal(kInitError, "Failed to initialize the Diligent rendering backend");
    if (prefetch.joinable()) prefetch.join();

    windowState::PName = EnterProjectFolder(Fatal);
    LoadProject(scene, materials, sounds, Fatal);

    std::string audioError;
    g_startup.Push([&] { StopLevelAudio(audioEngine, loadedSounds); });
    if (!LoadLevelAudio(audioEngine, windowState::PName, sounds, loadedSounds, audioError))
        Fatal("Audio Initialization Error", audioError);

    const std::filesystem::path resourceRoot = build_config::ResolveResourceDirectory(windowState::PName);
    if (resourceRoot.empty()) Fatal("Resource Error", "Failed to locate runtime resources (Shaders and backends)");

    g_startup.Push([] { g_pPSO.reset(); pipeline::Shutdown(); });
    pipeline::s_Variant = pipeline::Variant::Player;
    const gfx::SwapChainDesc& formats = g_pSwapChain->GetDesc();
    g_pPSO = pipeline::Initialize(g_pDevice.get(), formats.ColorBufferFormat, formats.DepthBufferFormat,
                                  resourceRoot.string().c_str(), materials);
    if (!g_pPSO) Fatal(kInitError, "Failed to create the graphics pipeline");

    auto imguiRenderer =
        std::make_unique<ImGuiRenderer>(*g_pDevice, g_pSwapChain->GetDesc(), prefetched.debugFonts.get());
    g_startup.Push([&imguiRenderer] { imguiRenderer.reset(); });
    if (!imguiRenderer->IsValid() || !ImGui_ImplGlfw_InitForOther(window, true))
        Fatal(kInitError, "Failed to initialize the ImGui GLFW backend");
    g_startup.Push([] { ImGui_ImplGlfw_Shutdown(); });
    g_startup.Push([] { g_pContext->Flush(); });
    const std::string debugFont = build_config::FindResourceFile(kDebugFont, resourceRoot).string();
    if (!prefetched.debugFonts && !AddImGuiFontFromFile(debugFont.c_str(), kDebugFontSize))
        Fatal(kInitError, "Failed to load the font");

    KXAPIHost::Context host = KXAPIHost::PlayerContext(window, scene, materials, sounds);
    host.audioEngine = &audioEngine;
    host.loadedSounds = &loadedSounds;
    Gui gui;
    if (const int error = SetUpGui(gui, window, resourceRoot)) {
        std::fprintf(stderr, "Failed to initialize RmlUi (error %d)\n", error);
        ShutdownGui(gui);
        g_startup.RunAll();
        return 1;
    }
    g_startup.Push([&gui] { ShutdownGui(gui); });
    host.document = gui.document;
    const KXAPI_HostTable hostTable = KXAPIHost::BuildHostTable(host);
    KXAPI_Module module;
    KXAPIHost::LoadUserModule(module, windowState::PName, windowState::ABI, &hostTable,
                              [&host] { KXAPIHost::ClearUIBindings(&host); });

    double previousTime = 0;
    int lastWidth = 0, lastHeight = 0;
    while (!glfwWindowShouldClose(window)) {
        glfwPollEvents();
        FeedGuiInput(gui, window);
        KXAPIHost::ApplyCursorMode(host);
        const double now = glfwGetTime();
        const float dt = static_cast<float>(now - previousTime);
        Anim::UpdateAnims(scene, dt);

        ImGui_ImplGlfw_NewFrame();
        const gfx::SwapChainDesc& desc = g_pSwapChain->GetDesc();
        imguiRenderer->NewFrame(desc.Width, desc.Height, desc.PreTransform);
        module.Update(dt);
        KXAPIHost::UpdateVideos(&host, dt);

        int width = 0, height = 0;
        glfwGetFramebufferSize(window, &width, &height);
        if (width > 0 && height > 0) {
            c.projection = camera::Projection(c.fov, width, height);
            if (width != lastWidth || height != lastHeight) {
                g_pSwapChain->Resize(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
                lastWidth = width;
                lastHeight = height;
            }
            ResizeGui(gui, width, height);
        }

        phy.updatePhysics(scene, dt);
        UpdateGui(gui);

        const float4x4 viewProj = camera::View(c) * c.projection;
        pipeline::RenderToTargets(g_pPSO, g_pContext.get(), g_pSwapChain->GetCurrentBackBufferRTV(),
                                  g_pSwapChain->GetDepthBufferDSV(), desc.Width, desc.Height, viewProj,
                                  g_pDevice.get(), scene, materials);

        RenderGui(gui);
        imguiRenderer->Render(*g_pContext);
        presentFrame(window, g_pSwapChain.get());
        previousTime = now;
    }

    module.Unload();
    KXAPIHost::ClearUIBindings(&host);
    KXAPIHost::ClearVideos(&host);
    host.document = nullptr;
    KXAPIHost::ReleaseCursor(host);
    // Shutdown: the same releases as a failed start-up, newest first.
    g_startup.RunAll();
    return 0;
}
