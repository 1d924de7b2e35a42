// Windows of the interface that open on demand. Each is drawn at its place in gui::render;
// those below draw nothing yet.
#include "editor/gui.h"

// Shows the four file browsers that the caller passes to fileBrowsers, in the order of its
// parameters. The other methods have empty bodies, so a call to them changes neither the interface
// nor the lists passed in.
void gui::assistantWindow() {}

void gui::startMenu(std::vector<shapeProp>&, GLFWwindow*, std::vector<materialProp>&, std::vector<std::string>&,
                    widgets::FileBrowser&) {}

void gui::loadWindow(std::vector<shapeProp>&, std::vector<materialProp>&, AudioSounds::RuntimeSounds&,
                     std::vector<std::string>&, AudioSounds::Engine&) {}

void gui::contentWindow(std::vector<shapeProp>&, std::vector<materialProp>&, widgets::FileBrowser&) {}

void gui::materialEditor(std::vector<materialProp>&, widgets::FileBrowser&) {}

void gui::levelCreator(std::vector<shapeProp>&, std::vector<materialProp>&, AudioSounds::RuntimeSounds&,
                       std::vector<std::string>&, AudioSounds::Engine&) {}

void gui::classNamePopup() {}

void gui::fileBrowsers(std::vector<shapeProp>&, std::vector<materialProp>&, AudioSounds::RuntimeSounds&,
                       std::vector<std::string>&, AudioSounds::Engine&, widgets::FileBrowser& moduleOutputBrowser,
                       widgets::FileBrowser& textureBrowser, widgets::FileBrowser& importBrowser,
                       widgets::FileBrowser& soundBrowser) {
    // The list holds pointers because a braced list of browsers would hold copies, and whatever
    // Display changed would be lost with them. The scene, material and sound parameters are
    // unnamed and stay untouched here.
    for (widgets::FileBrowser* browser : {&moduleOutputBrowser, &textureBrowser, &importBrowser, &soundBrowser})
        browser->Display();
}

void gui::buildMessageModal() {}
