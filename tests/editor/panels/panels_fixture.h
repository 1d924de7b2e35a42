// A new project's editor state (nine templates, the Default material, level "Main" open) for
// tests that draw the editor's windows headlessly.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/gizmo.h"
#include "editor/languages.h"
#include "editor/panels/gui.h"
#include "editor/startup.h"

class PanelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        editorStartup::NewProject("/nonexistent/kx-project", scene, materials, soundFiles);
        windowState::LName = "Main";  // an open level: the Level Creator does not ask for one
        windowState::currentShape = -1;
        windowState::changes = false;
        g.connectionError = false;
    }
    void TearDown() override { l.SetLanguage(Languages::English); }

    void Draw() {
        g.render(scene, nullptr, giz, importBrowser, materials, loadedSounds, soundFiles, audioEngine,
                 moduleOutputBrowser, textureBrowser, soundBrowser);
    }

    std::vector<shapeProp> scene;
    std::vector<materialProp> materials;
    std::vector<std::string> soundFiles;
    AudioSounds::RuntimeSounds loadedSounds;
    AudioSounds::Engine audioEngine;
    widgets::FileBrowser importBrowser, textureBrowser, soundBrowser;
    widgets::FileBrowser moduleOutputBrowser{widgets::FileBrowser::SelectDirectory};
};
