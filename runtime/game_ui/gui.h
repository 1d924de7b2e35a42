// The game user interface of the player: its interfaces, the context "main" and the level's document.
#pragma once

#include <filesystem>

#include "runtime/game_ui/ui_render_interface.h"
#include "ui/core.h"

struct GLFWwindow;

// The document layer's system interface with every default kept.
class SysInterface : public ui::SystemInterface {
public:
    ~SysInterface() override = default;
};

class Gui {
public:
    ~Gui();

    RenderInterface renderInterface;
    SysInterface systemInterface;
    bool initialised = false;
    ui::Document* document = nullptr;  // owned by the document layer
    ui::Context* context = nullptr;    // owned by the document layer
};

// Start-up of the game user interface on the device globals: the render interface, the document
// layer, the font (the bundled face when the level names none), the context at the framebuffer
// size and the level's document, shown; a level with an empty UIPath runs without a document.
// 0 on success, else the failed step's error number 1 to 5.
int SetUpGui(Gui& gui, GLFWwindow* window, const std::filesystem::path& resourceRoot);
// Ends the document layer and releases the render interface's device objects.
void ShutdownGui(Gui& gui);

// Frame steps: pointer input of the last poll, the framebuffer size, layout, drawing.
void FeedGuiInput(Gui& gui, GLFWwindow* window);
void ResizeGui(Gui& gui, int width, int height);
void UpdateGui(Gui& gui);
void RenderGui(Gui& gui);
