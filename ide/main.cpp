// KXIDE: edits one source file in its own window.
#include <SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_sdl.h>
#include <backends/imgui_impl_sdlrenderer.h>

#include <iostream>
#include <string>

#include "core/render/imgui_font.h"
#include "core/render/interface_glyphs.h"
#include "core/system/build_config.h"
#include "core/system/cleanup_stack.h"
#include "core/system/error_handler.h"
#include "ide/kxidegui.h"

namespace {

constexpr const char* kWindowTitle = "Kovrin Integrated Development Environment™";
constexpr const char* kFont = "imgui-master/misc/fonts/unifont-16.0.04.ttf";
// On POSIX systems the parent process sees this as exit status 255.
constexpr int kStartupFailure = -1;

// Each start-up step that needs undoing pushes its undo right after it succeeds, so RunAll() at
// whatever point start-up ends covers just the steps that were done.
CleanupStack g_startup;

// The line arrives as a finished string, so SDL's error text has been copied before the cleanup
// shuts SDL down.
int StartupFailure(const std::string& line) {
    std::cerr << line << std::endl;
    g_startup.RunAll();
    return kStartupFailure;
}

// Esc belongs to the menu: the text field never sees it, since its own Esc would give up
// everything typed since the field was clicked.
bool IsEscapeKey(const SDL_Event& event) {
    // Press and release are both held back, so ImGui never sees one half of a keystroke.
    return (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.keysym.sym == SDLK_ESCAPE;
}

void HandleEvent(const SDL_Event& event, Uint32 windowId) {
    switch (event.type) {
        case SDL_QUIT:
            fg.RequestExit();
            break;
        case SDL_WINDOWEVENT:
            // SDL also queues SDL_QUIT when the last window closes, so one click can call
            // RequestExit() twice; the second call merely sets the same state again.
            if (event.window.event == SDL_WINDOWEVENT_CLOSE && event.window.windowID == windowId)
                fg.RequestExit();
            break;
        case SDL_KEYDOWN:
            if (event.key.keysym.sym == SDLK_ESCAPE)
                fg.menuVisible = !fg.menuVisible;
            else if (event.key.keysym.sym == SDLK_s && (event.key.keysym.mod & KMOD_CTRL))
                fg.SaveFile();
            break;
        default:
            break;
    }
}

// The order matters: the backends refresh their device state, display size and input before
// ImGui::NewFrame() uses them, and ImGui::Render() must finish the draw data before GetDrawData()
// is passed on.
void DrawFrame(SDL_Renderer* renderer) {
    ImGui_ImplSDLRenderer_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    fg.render();
    ImGui::Render();
    SDL_SetRenderDrawColor(renderer, 35, 35, 38, 255);
    SDL_RenderClear(renderer);
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    SDL_RenderPresent(renderer);
}

}  // namespace

int main(int argc, char** argv) {
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
        return StartupFailure(std::string("KXIDE: Failed to initialize SDL: ") + SDL_GetError());
    g_startup.Push([] { SDL_Quit(); });
    SDL_SetHint(SDL_HINT_IME_SHOW_UI, "1");

    SDL_Window* window = SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 800, 600,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) return StartupFailure(std::string("KXIDE: Failed to create SDL window: ") + SDL_GetError());
    g_startup.Push([window] { SDL_DestroyWindow(window); });

    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer) return StartupFailure(std::string("KXIDE: Failed to create SDL renderer: ") + SDL_GetError());
    g_startup.Push([renderer] { SDL_DestroyRenderer(renderer); });

    IMGUI_CHECKVERSION();
    // The context must exist before GetIO(), the style, the font or either backend is touched.
    ImGui::CreateContext();
    g_startup.Push([] { ImGui::DestroyContext(); });
    ImGui::GetIO().ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    ImGui::StyleColorsDark();
    // Beside the working directory's copy, the font of an installation's backends folder will do.
    const std::filesystem::path root = build_config::ResolveResourceDirectory({});
    // An empty root is passed on as it is, because joining it with "backends" would give the
    // relative path "backends" and so search a folder of the working directory.
    const std::string font = build_config::FindResourceFile(kFont, root.empty() ? root : root / "backends").string();
    if (!AddImGuiFontFromFile(font.c_str(), 16.0f, kInterfaceGlyphRanges)) {
        // The window and SDL are taken down before the error is reported.
        g_startup.RunAll();
        ErrorHandler::ShowFatalError("Initialization Error", "Failed to load the font");
    }

    if (!ImGui_ImplSDL2_InitForSDLRenderer(window))
        return StartupFailure("KXIDE: Failed to initialize ImGui SDL backend");
    g_startup.Push([] { ImGui_ImplSDL2_Shutdown(); });
    if (!ImGui_ImplSDLRenderer_Init(renderer)) return StartupFailure("KXIDE: Failed to initialize ImGui SDL backend");
    g_startup.Push([] { ImGui_ImplSDLRenderer_Shutdown(); });

    fg.running = true;
    if (argc > 1) {
        fg.LoadFile(argv[1]);
    } else {
        fg.path.clear();
        // Equals the text savedText_ starts with, so closing an untouched new buffer raises no
        // question.
        fg.text = "int main()\n{\n\t\n}";
    }
    ErrorHandler::InstallSignalHandlers();

    const Uint32 windowId = SDL_GetWindowID(window);
    while (fg.running) {
        SDL_Event event;
        // The queue is emptied before each frame, so one frame shows the result of all input
        // waiting at that point.
        while (SDL_PollEvent(&event)) {
            // HandleEvent() gets each event even when ImGui has taken it too, which lets Ctrl+S
            // save while the text field has the focus.
            if (!IsEscapeKey(event)) ImGui_ImplSDL2_ProcessEvent(&event);
            HandleEvent(event, windowId);
        }
        DrawFrame(renderer);
    }

    g_startup.RunAll();
    return 0;
}
