/*
 * Runs the editor's interface once per frame and carries slow work across frames. render() first
 * collects finished assistant tasks without blocking, then draws the panels, windows and modals,
 * which leave requests for one another in member flags. A package build or a connection attempt
 * lives in a future: a valid future means the work is still pending, and taking its result makes
 * room for the next one. Results reach the members on the calling thread, so the drawing code
 * reads them without locks. finishBackgroundTasks() is the one place that blocks, and the
 * destructor runs it too.
 */
#include "editor/panels/gui.h"

#include <imgui.h>

#include <chrono>
#include <cstdio>

#include "core/net/tls_client.h"
#include "core/system/build_config.h"
#include "core/system/error_handler.h"
#include "editor/gizmo.h"
#include "editor/panels/panel_layout.h"


namespace {

constexpr const char* kAssistantCertificate = "server.crt";

}  // namespace

gui::~gui() { finishBackgroundTasks(); }

void gui::finishBackgroundTasks() {
    if (buildTask.valid()) {
        if (buildTask.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            std::fprintf(stderr, "Waiting for the package build to finish\n");
        // The result goes to standard error because no later frame will show it. buildTask is a
        // shared_future, which stays valid after get(), so it has to be emptied by hand or a
        // second call would report the same build again.
        buildMessage = buildTask.get();
        buildTask = {};
        std::fprintf(stderr, "Package build: %s\n", buildMessage.c_str());
    }
    // wait() leaves both futures valid and their results unread: here it matters just that the
    // threads have ended.
    if (assistantConnect.valid()) assistantConnect.wait();
    if (assistantExchange.valid()) assistantExchange.wait();
}

void gui::connectAssistant() {
    // A connect may not overlap an exchange, since a running exchange is still using the
    // connection.
    if (assistantConnect.valid() || assistantExchange.valid()) return;
    aiInputEnabled = false;
    // The connect and handshake block for up to the client's time-out, so they run beside the frame loop.
    const std::string certificate =
        build_config::FindResourceFile(kAssistantCertificate, build_config::ResolveResourceDirectory({})).string();
    // The address, port and certificate path are copied into the lambda, so the task does not read
    // members that the frame loop may change meanwhile.
    assistantConnect = std::async(std::launch::async, [host = assistantServer, port = assistantPort, certificate] {
        const CrashSignalStack signalStack;
        return Client::Init(host.c_str(), port.c_str(), certificate.c_str());
    });
}

void gui::pollAssistant() {
    if (!assistantConnect.valid() ||
        assistantConnect.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    // get() empties the future, which is what lets connectAssistant() start another attempt after
    // a failure.
    const int status = assistantConnect.get();
    connectionError = status != Client::Connected;
    aiInputEnabled = status == Client::Connected;
}

void gui::render(std::vector<shapeProp>& scene, GLFWwindow* window, Gizmo& gizmo, widgets::FileBrowser& importBrowser,
                 std::vector<materialProp>& materials, AudioSounds::RuntimeSounds& loadedSounds,
                 std::vector<std::string>& soundFiles, AudioSounds::Engine& audioEngine,
                 widgets::FileBrowser& moduleOutputBrowser, widgets::FileBrowser& textureBrowser,
                 widgets::FileBrowser& soundBrowser) {
    pollAssistant();
    pollExchange();
    // Over the scene view, below the top panels; shown with the interface hidden as well.
    savePrompts::Draw(savedNotice, panel::DisplayWidth() / 2, 160);
    if (!uiVisible) {
        uiHovered = false;
        return;
    }
    if (buildTask.valid() && buildTask.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        // The text is copied before the future is reset, and both happen before startMenu() tests
        // buildTask, so the Build button is back in the same frame.
        buildMessage = buildTask.get();
        buildMessagePending = true;
        buildTask = {};
    }
    propertiesWindow(scene, materials);
    creationWindow(scene, materials);
    assistantWindow();
    gizmoWindow(gizmo);
    lightSettingsWindow();
    physicsSettingsWindow();
    codeSelectWindow();
    if (connectionError) errorWindow();
    if (showStartWindow) startMenu(scene, window, materials, soundFiles, moduleOutputBrowser);
    if (showLoadWindow) loadWindow(scene, materials, loadedSounds, soundFiles, audioEngine);
    listWindow(scene);
    if (showContentWindow) contentWindow(scene, materials, importBrowser);
    if (showMaterialEditor) materialEditor(materials, textureBrowser);
    levelCreator(scene, materials, loadedSounds, soundFiles, audioEngine);
    classNamePopup();
    fileBrowsers(scene, materials, loadedSounds, soundFiles, audioEngine, moduleOutputBrowser, textureBrowser,
                 importBrowser, soundBrowser);
    buildMessageModal();
    errorModal();
    unsavedChangesModal(scene, window, materials, soundFiles);
    // Asked last, once this frame's windows have been submitted.
    uiHovered = ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow);
}
