/*
 * Starts the player's document interface, feeds it every frame and takes it down again. Start-up
 * goes from the render interface to the document layer, font, context and document, and hooks
 * pointer input last, so a failed start leaves the window's callbacks alone. The frame steps pass
 * events, size, layout and drawing to the context, and leave it untouched unless the layer is
 * initialised. Gui holds this state; the device and the level's paths come from globals.
 */
#include "runtime/game_ui/gui.h"

#include <GLFW/glfw3.h>

#include "core/scene/scene.h"
#include "runtime/device_globals.h"
#include "runtime/game_ui/gui_input.h"
#include "runtime/project_paths.h"

namespace {

constexpr const char* kBundledFont = "backends/RmlUi-master/Samples/assets/LatoLatin-Regular.ttf";

// Set once SetUpGui has succeeded. After a failed first start it is still null, and Uninstall then
// returns at once.
GLFWwindow* g_inputWindow = nullptr;

// Shutdown runs only after a successful Initialise, and clearing the flag keeps a second call from
// repeating it. Both pointers are cleared because their targets end with the layer.
void EndDocumentLayer(Gui& gui) {
    if (gui.initialised) ui::Shutdown();
    gui.initialised = false;
    gui.document = nullptr;
    gui.context = nullptr;
}

}  // namespace

Gui::~Gui() {
    EndDocumentLayer(*this);
    ui::SetRenderInterface(nullptr);
    ui::SetSystemInterface(nullptr);
}

int SetUpGui(Gui& gui, GLFWwindow* window, const std::filesystem::path& resourceRoot) {
    int width = 0, height = 0;
    glfwGetFramebufferSize(window, &width, &height);
    const std::filesystem::path project(windowState::PName);
    const std::filesystem::path font = windowState::fontPath.empty()
                                           ? resourceRoot / kBundledFont
                                           : ResolveProjectFontPath(project, windowState::fontPath);
    const std::filesystem::path document =
        windowState::UIPath.empty() ? std::filesystem::path() : ResolveProjectFilePath(project, windowState::UIPath);

    // The swap chain is tested before its description is read. An interface that is already
    // running also gives 1 and keeps running.
    if (gui.initialised || width < 1 || height < 1 || !g_pSwapChain ||
        !gui.renderInterface.Initialize(g_pDevice.get(), g_pContext.get(), g_pSwapChain->GetDesc().ColorBufferFormat,
                                        width, height))
        return 1;
    ui::SetRenderInterface(&gui.renderInterface);
    ui::SetSystemInterface(&gui.systemInterface);
    if (!ui::Initialise()) return 2;
    gui.initialised = true;
    int error = 0;
    if (!ui::LoadFontFace(font.string(), false, ui::FontWeight::Auto, 0))
        error = 3;
    else if (!(gui.context = ui::CreateContext("main", ui::Vector2i{width, height})))
        error = 4;
    else if (!windowState::UIPath.empty() && !(gui.document = gui.context->LoadDocument(document.string())))
        error = 5;
    if (error) {
        EndDocumentLayer(gui);
        return error;
    }
    // A level that names no document has no game UI: the context stays empty.
    if (gui.document) gui.document->Show();
    gui_input::Install(window);
    g_inputWindow = window;
    return 0;
}

void ShutdownGui(Gui& gui) {
    gui_input::Uninstall(g_inputWindow);
    g_inputWindow = nullptr;
    EndDocumentLayer(gui);
    gui.renderInterface.ReleaseDeviceObjects();
}

void FeedGuiInput(Gui& gui, GLFWwindow* window) {
    // Taken before the test, so the queue is emptied even when there is no context and cannot pile
    // up over frames.
    std::vector<gui_input::PointerEvent> events = gui_input::Take();
    if (!gui.initialised || !gui.context) return;
    // Window coordinates to framebuffer pixels.
    int windowWidth = 0, windowHeight = 0, fbWidth = 0, fbHeight = 0;
    glfwGetWindowSize(window, &windowWidth, &windowHeight);
    glfwGetFramebufferSize(window, &fbWidth, &fbHeight);
    // A window 800 wide with a framebuffer of 1600 gives 2, so x = 100.6 becomes 201. A window
    // size of 0 gives 1 instead of a division by zero.
    const double sx = windowWidth > 0 ? double(fbWidth) / windowWidth : 1.0;
    const double sy = windowHeight > 0 ? double(fbHeight) / windowHeight : 1.0;
    for (const gui_input::PointerEvent& e : events) {
        // The button calls carry no position, so the cursor goes to the event's place first.
        gui.context->ProcessMouseMove(static_cast<int>(e.x * sx), static_cast<int>(e.y * sy));
        switch (e.kind) {
            case gui_input::PointerEvent::Kind::Move:
                break;
            case gui_input::PointerEvent::Kind::Press:
                gui.context->ProcessMouseButtonDown(e.button);
                break;
            case gui_input::PointerEvent::Kind::Release:
                gui.context->ProcessMouseButtonUp(e.button);
                break;
        }
    }
}

void ResizeGui(Gui& gui, int width, int height) {
    // A minimised window can report 0 x 0; the last usable size then stays in force.
    if (!gui.initialised || !gui.context || width < 1 || height < 1) return;
    gui.context->SetDimensions(ui::Vector2i{width, height});
    gui.renderInterface.SetSize(width, height);
}

void UpdateGui(Gui& gui) {
    if (gui.initialised && gui.context) gui.context->Update();
}

void RenderGui(Gui& gui) {
    if (gui.initialised && gui.context) gui.context->Render();
}
