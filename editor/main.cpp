// KX_Editor: edits the levels of the project named on the command line ("Open" or "New").
#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <backends/imgui_impl_glfw.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/files/saveLoad.h"
#include "core/render/device_glue.h"
#include "core/render/imgui_font.h"
#include "core/render/imgui_renderer.h"
#include "core/render/interface_glyphs.h"
#include "core/render/pipeline.h"
#include "core/sounds/audio_sounds.h"
#include "core/system/build_config.h"
#include "core/system/cleanup_stack.h"
#include "core/system/error_handler.h"
#include "editor/controls.h"
#include "editor/device_globals.h"
#include "editor/gizmo.h"
#include "editor/panels/gui.h"
#include "editor/scene_view.h"
#include "editor/settings.h"
#include "editor/startup.h"
#include "editor/widgets/file_browser.h"

namespace {

constexpr const char* kInitError = "Initialization Error";
constexpr const char* kWindowTitle = "Kelvara Engine™ 3D";
constexpr const char* kInterfaceFont = "backends/imgui-master/misc/fonts/unifont-16.0.04.ttf";

// Holds the release of each start-up step made so far. Fail, Fatal and the normal end of main all
// run this one stack, so a new step needs a push here and no change to the exits.
CleanupStack g_startup;

// Writes the message (when there is one), releases what start-up made, newest first, and ends.
[[noreturn]] void Fail(int status, const char* message) {
    if (message) std::fprintf(stderr, "%s\n", message);
    g_startup.RunAll();
    std::exit(status);
}

// Releases first, because control does not come back from ShowFatalError; the message goes out
// under the title kInitError instead of to stderr.
[[noreturn]] void Fatal(const char* message) {
    g_startup.RunAll();
    ErrorHandler::ShowFatalError(kInitError, message);
}

// The swap chain and the context were made from the device, so the device goes last. Resetting an
// empty pointer does nothing, which lets this run after a creation that stopped halfway.
void ReleaseDeviceObjects() {
    g_pSwapChain.reset();
    g_pContext.reset();
    g_pDevice.reset();
}

// Lives outside the frame loop, so a browser opened in one frame keeps its state in the next.
// moduleOutputBrowser picks folders and can create one; the import, texture and sound browsers
// list only the extensions set here.
struct Browsers {
    widgets::FileBrowser importBrowser;
    widgets::FileBrowser textureBrowser;
    widgets::FileBrowser moduleOutputBrowser{widgets::FileBrowser::SelectDirectory |
                                             widgets::FileBrowser::CreateNewDir};
    widgets::FileBrowser soundBrowser;

    Browsers() {
        importBrowser.SetTitle("Importer");
        importBrowser.SetTypeFilters({".obj", ".gltf", ".glb"});
        textureBrowser.SetTitle("Choose material texture");
        textureBrowser.SetTypeFilters({".png", ".jpg", ".jpeg", ".bmp", ".tga", ".dds"});
        moduleOutputBrowser.SetTitle("Choose module output folder");
        soundBrowser.SetTitle("Choose sound to import");
        soundBrowser.SetTypeFilters({".wav", ".flac", ".mp3"});
    }
};

}  // namespace

int main(int argc, char** argv) {
    configureRendererFromArgs(argc, argv);
    ErrorHandler::InstallSignalHandlers();
    windowState::currentShape = -1;
    windowState::changes = false;

    // These locals outlive the whole frame loop, and release steps below capture some of them by
    // reference. Fail ends through std::exit, which does not unwind main's stack, so those
    // references still name living objects when the releases run.
    std::vector<shapeProp> scene;
    std::vector<materialProp> materials;
    std::vector<std::string> soundFiles;
    AudioSounds::RuntimeSounds loadedSounds;
    AudioSounds::Engine audioEngine;

    if (glfwInit() != GLFW_TRUE) Fail(1, "Failed to initialize GLFW");
    g_startup.Push([] { glfwTerminate(); });

    glfwWindowHint(GLFW_CLIENT_API, getGlfwClientApiHint());
    setDeviceWindowHints();
    GLFWwindow* window = glfwCreateWindow(1280, 720, kWindowTitle, nullptr, nullptr);
    if (!window) Fail(1, "Failed to create GLFW window");
    g_startup.Push([window] { glfwDestroyWindow(window); });

    // Pushed before the creation, so that a device made without its swap chain is released too.
    // Being newer than the window's release, it also runs before the window is destroyed.
    g_startup.Push(ReleaseDeviceObjects);
    if (!createDeviceAndSwapChain(window, g_pDevice, g_pContext, g_pSwapChain)) Fail(1, nullptr);
    if (!g_pDevice || !g_pContext || !g_pSwapChain) Fail(1, "Failed to initialize the Diligent rendering backend");

    // MinZ is -1 where clip-space depth runs from -1 to 1, as in OpenGL, and 0 where it runs from
    // 0 to 1. The projection has to be built for the same range, or depth values land in the wrong
    // part of it.
    c.glDepth = g_pDevice->GetNDCAttribs().MinZ < 0;
    c.projection = Controlls::makeProjection(c.fov, 4.0f / 3.0f, c.glDepth);

    const editorStartup::Mode mode = editorStartup::ParseMode(argc, argv);
    // Ends the program before argv[1] is read by either branch below.
    if (mode == editorStartup::Mode::Invalid) {
        std::fprintf(stderr, "%s\n", editorStartup::kUsage);
        Fatal("Invalid command line arguments");
    }
    if (mode == editorStartup::Mode::Open) {
        // A failed open prints nothing here and exits with -1, which a POSIX shell sees as 255.
        if (editorStartup::OpenProject(editorStartup::ProjectFolder(argv[1]), scene, materials, soundFiles) != 0)
            Fail(-1, nullptr);
    } else {
        editorStartup::NewProject(editorStartup::ProjectFolder(argv[1]), scene, materials, soundFiles);
    }

    const audio::Result audioResult = audio::EngineInit(&audioEngine.engine);
    if (audioResult != audio::Result::Success) {
        const std::string text = std::string("Failed to initialize audio engine: ") +
                                 audio::ResultDescription(audioResult);
        Fail(1, text.c_str());
    }
    // The flag is set and the uninit pushed only once EngineInit has succeeded, so a failed engine
    // is not uninitialised. The sounds' release is pushed after it and therefore runs first, while
    // the engine they were loaded with still exists.
    audioEngine.started = true;
    g_startup.Push([&audioEngine] { audio::EngineUninit(&audioEngine.engine); });
    g_startup.Push([&loadedSounds] { loadedSounds.Reset(); });
    std::string soundError;
    // Sounds that fail to load are reported and the editor goes on; only a missing engine ends
    // start-up.
    if (!AudioSounds::Load(&audioEngine.engine, windowState::PName, soundFiles, loadedSounds, soundError))
        std::fprintf(stderr, "%s\n", soundError.c_str());

    const std::filesystem::path resourceRoot = build_config::ResolveResourceDirectory({});
    if (resourceRoot.empty()) Fail(1, "Failed to locate runtime resources (Shaders and backends)");

    // Pushed before Initialize, so a pipeline that was only partly set up is shut down as well,
    // and still ahead of the device's release.
    g_startup.Push([] {
        g_pPSO.reset();
        pipeline::Shutdown();
    });
    // The pipeline is created for the exact colour and depth formats of the swap chain it draws
    // into.
    const gfx::SwapChainDesc& formats = g_pSwapChain->GetDesc();
    g_pPSO = pipeline::Initialize(g_pDevice.get(), formats.ColorBufferFormat, formats.DepthBufferFormat,
                                  resourceRoot.string().c_str(), materials);
    if (!g_pPSO) Fail(1, "Failed to create the graphics pipeline");

    auto imguiRenderer = std::make_unique<ImGuiRenderer>(*g_pDevice, g_pSwapChain->GetDesc());
    // Captures the pointer itself by reference, so the renderer is destroyed here, before the
    // device. Left to the end of main, it would outlive the device it was built on.
    g_startup.Push([&imguiRenderer] { imguiRenderer.reset(); });
    glfwSetWindowUserPointer(window, &c);
    // Must come before ImGui_ImplGlfw_InitForOther: with true as its second argument the backend
    // installs its own callbacks and passes events on to those already set. Set afterwards, this
    // one would replace the backend's scroll handling.
    glfwSetScrollCallback(window, Controlls::scrollCallback);
    if (!imguiRenderer->IsValid() || !ImGui_ImplGlfw_InitForOther(window, true))
        Fail(1, "Failed to initialize the ImGui GLFW backend");
    // Keys and buttons reach the interface through the frames' queue, so that it sees short taps too.
    c.installInputCallbacks(window);
    g_startup.Push([] { ImGui_ImplGlfw_Shutdown(); });
    // The newest release, so it runs first: recorded commands are submitted before the objects
    // they use are released.
    g_startup.Push([] { g_pContext->Flush(); });
    const std::string interfaceFont = build_config::FindResourceFile(kInterfaceFont, resourceRoot).string();
    if (!AddImGuiFontFromFile(interfaceFont.c_str(), 16.0f, kInterfaceGlyphRanges)) Fatal("Failed to load the font");

    Browsers browsers;

    // The assistant server is reached once the window is up, beside the frame loop.
    std::string settingsError;
    const editorSettings::Settings settings =
        editorSettings::Load(build_config::FindResourceFile(editorSettings::kFileName, resourceRoot), settingsError);
    g.assistantServer = settings.assistantServer;
    g.assistantPort = settings.assistantPort;
    // A settings error is only reported; the values that Load returned are used either way.
    if (!settingsError.empty()) std::fprintf(stderr, "%s\n", settingsError.c_str());
    g.connectAssistant();

    float previous = 0;
    // Starting from 0 x 0 makes the first frame with a visible framebuffer call Resize once.
    int lastWidth = 0, lastHeight = 0;
    for (;;) {
        // A close request (the window's button, "Exit engine") waits for the answer to the
        // question about unsaved changes.
        if (glfwWindowShouldClose(window)) {
            if (g.mayClose()) break;
            // Takes the request back, so the loop keeps drawing frames in which the question can
            // be answered. Left set, the flag would ask again on every pass.
            glfwSetWindowShouldClose(window, GLFW_FALSE);
        }
        glfwPollEvents();
        // GLFW delivers callbacks from inside glfwPollEvents, so the queued input is complete only
        // after it.
        c.takeInput(window);
        const float now = static_cast<float>(glfwGetTime());
        const float dt = now - previous;

        int width = 0, height = 0;
        glfwGetFramebufferSize(window, &width, &height);
        // A minimised window reports a size of 0 x 0. It is skipped and the last size kept, so
        // restoring the window to that size needs no Resize.
        if (width > 0 && height > 0 && (width != lastWidth || height != lastHeight)) {
            g_pSwapChain->Resize(static_cast<uint32_t>(width), static_cast<uint32_t>(height));
            lastWidth = width;
            lastHeight = height;
        }

        ImGui_ImplGlfw_NewFrame();
        c.showPointerToInterface();
        const gfx::SwapChainDesc& desc = g_pSwapChain->GetDesc();
        imguiRenderer->NewFrame(desc.Width, desc.Height, desc.PreTransform);

        float4x4 view = Controlls::makeViewMatrix(c.position, c.front);
        giz.render(scene, view, c.projection, c.gizmoMode);
        g.render(scene, window, giz, browsers.importBrowser, materials, loadedSounds, soundFiles, audioEngine,
                 browsers.moduleOutputBrowser, browsers.textureBrowser, browsers.soundBrowser);
        c.ProcessInput(window, dt, scene, g, giz, sl, soundFiles, materials);

        // Built again because ProcessInput runs after the first view was made; a camera change
        // there then shows in this same frame. The gizmo above worked with the camera as it was
        // before the input.
        view = Controlls::makeViewMatrix(c.position, c.front);
        RenderSceneView(view * c.projection, scene, materials);
        // Drawn after the scene, so the interface lies on top of it.
        imguiRenderer->Render(*g_pContext);
        presentFrame(window, g_pSwapChain.get());
        // Takes the time read at the top of this pass, not a new reading, so the next dt also
        // covers the drawing and presenting done since.
        previous = now;
    }

    // Shutdown: a package build still running is finished first, with the window gone, while
    // everything it uses is alive; then the sounds, then the releases of start-up, newest first.
    if (g.buildTask.valid()) glfwHideWindow(window);
    g.finishBackgroundTasks();
    loadedSounds.Reset();
    g_startup.RunAll();
    return 0;
}
