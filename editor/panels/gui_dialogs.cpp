// The assistant window, the start menu, the Load window, the Level Creator, the class-name popup,
// the Build Message and Error modals and the question before closing with unsaved changes.
#include <GLFW/glfw3.h>
#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>

#include "core/system/build_config.h"
#include "editor/panels/gui.h"
#include "editor/panels/panel_layout.h"

using namespace windowState;
using panel::Label;
using panel::Titled;

namespace {

// Draws nothing for empty text, so callers can pass their error field unconditionally and clearing
// the field removes the message.
void Refusal(const std::string& text) {
    if (!text.empty()) ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "%s", text.c_str());
}

void CentreNextWindow() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // The pivot of 0.5 puts the window's middle, not its corner, on the display's centre: (640,
    // 360) on 1280 x 720. The condition applies this when the window appears, not on later frames.
    ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
}

// Auto-resize is added because the contents of these modals vary in length with messages and
// labels.
constexpr int kModalFlags = kFixedWindowFlags | ImGuiWindowFlags_AlwaysAutoResize;

// The start menu's buttons, top to bottom; the Build button's place holds label 95 while a
// build runs.
constexpr size_t kStartMenuButtons[] = {22, 92, 93, 10, 11, 94, 12};

// The start menu is at least its 135 x 180, and as wide and tall as its labels and buttons need
// in the active language.
ImVec2 StartMenuSize(bool buildRunning) {
    // An example with frame height 19, spacing 4 and padding 8: seven buttons need 7 * 19 + 6 * 4
    // = 157, and title bar and padding make it 192, above the minimum of 180. If the build label
    // wraps to two lines of 13, it takes 26 instead of one button's 19 and the height becomes 199.
    // The list of buttons must match what startMenu() draws, or the last ones would not fit.
    const ImGuiStyle& style = ImGui::GetStyle();
    float widest = 0;
    for (size_t label : kStartMenuButtons) widest = std::max(widest, ImGui::CalcTextSize(Label(label)).x);
    const float width = std::max(135.0f, widest + 2 * (style.FramePadding.x + style.WindowPadding.x));
    const float rows = static_cast<float>(std::size(kStartMenuButtons));
    float content = rows * ImGui::GetFrameHeight() + (rows - 1) * style.ItemSpacing.y;
    if (buildRunning)
        content += ImGui::CalcTextSize(Label(95), nullptr, false, width - 2 * style.WindowPadding.x).y -
                   ImGui::GetFrameHeight();
    const float titleBar = ImGui::GetFrameHeight();
    // Rounded up, since a fraction of a pixel too little would already make the contents overflow.
    return {width, std::max(180.0f, std::ceil(titleBar + 2 * style.WindowPadding.y + content))};
}

}  // namespace

void gui::assistantWindow() {
    const float w = panel::DisplayWidth(), h = panel::DisplayHeight();
    panel::Place(w - 235, 520, 235, std::max(0.0f, h - 520));
    panel::Begin(68, "Zentrik AI", kFixedWindowFlags);
    const ImGuiStyle& style = ImGui::GetStyle();
    // The message box takes the height left after one input row and a small gap, but at least 80
    // pixels on a low display.
    const float boxHeight =
        std::max(80.0f, ImGui::GetContentRegionAvail().y - ImGui::GetFrameHeightWithSpacing() - 8);
    ImGui::InputTextMultiline("##messages", &aiMessages, ImVec2(-1, boxHeight), ImGuiInputTextFlags_ReadOnly);
    ImGui::BeginDisabled(!aiInputEnabled);
    // The button's width is computed beforehand because the text field is drawn first and has to
    // leave room for it on the same row.
    const float sendWidth = ImGui::CalcTextSize(Label(70)).x + style.FramePadding.x * 2;
    ImGui::SetNextItemWidth(std::max(1.0f, ImGui::GetContentRegionAvail().x - sendWidth - style.ItemSpacing.x));
    const bool entered =
        ImGui::InputTextWithHint("##input", Label(69), &aiInput, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    const bool send = ImGui::Button(Label(70));
    // Closes the BeginDisabled above and is required whether or not that call disabled anything.
    ImGui::EndDisabled();
    // Enter and the button lead to one call, made after both widgets are drawn, so sendQuestion()
    // may clear aiInput and switch the input off without affecting this row halfway.
    if (entered || send) sendQuestion();
    ImGui::End();
}

void gui::startMenu(std::vector<shapeProp>& scene, GLFWwindow* window, std::vector<materialProp>& materials,
                    std::vector<std::string>& soundFiles, widgets::FileBrowser& moduleOutputBrowser) {
    const float w = panel::DisplayWidth();
    // Uses the same test as the choice between button and label below. render() has already taken
    // a finished build by now, so size and contents agree within the frame.
    const ImVec2 size = StartMenuSize(buildTask.valid());
    panel::Place((w - 120) / 2, 225, size.x, size.y);
    panel::Begin(21, "Close", kFixedWindowFlags);
    const ImVec2 full(-1, 0);
    // The frame loop asks about unsaved changes before it ends.
    if (ImGui::Button(Label(22), full) && window) glfwSetWindowShouldClose(window, GLFW_TRUE);
    if (ImGui::Button(Label(92), full)) {
        std::string error;
        if (!dialogs::StartDetached({build_config::FindInstalledProgram("KX").string()}, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            // The label of the button that was pressed precedes the reason, so the modal tells
            // which action failed.
            showError({std::string(Label(92)) + ": " + error});
        }
    }
    if (ImGui::Button(Label(93), full)) askOrDo(AfterUnsaved::NewLevel, window);
    // The panel object serves as the saveLoad status itself; a failure shows up through
    // showError().
    if (ImGui::Button(Label(10), full)) saveProject(*this, scene, materials, soundFiles);
    if (ImGui::Button(Label(11), full)) askOrDo(AfterUnsaved::Load, window);
    if (!buildTask.valid()) {
        if (ImGui::Button(Label(94), full)) {
            // Cleared first so that text left by an earlier build is not mistaken for a new
            // refusal. This button just prepares the folder browser; the build starts in
            // fileBrowsers() once a folder is chosen.
            buildMessage.clear();
            dialogs::PrepareBuildBrowser(PName, moduleOutputBrowser, buildMessage);
            if (!buildMessage.empty()) buildMessagePending = true;
        }
    } else {
        // While a build runs, grey text takes the button's place, so no second build can be
        // requested from this menu.
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
        ImGui::TextWrapped("%s", Label(95));
        ImGui::PopStyleColor();
    }
    if (ImGui::Button(Label(12), full)) showStartWindow = false;
    ImGui::End();
}

void gui::loadWindow(std::vector<shapeProp>& scene, std::vector<materialProp>& materials,
                     AudioSounds::RuntimeSounds& loadedSounds, std::vector<std::string>& soundFiles,
                     AudioSounds::Engine& audioEngine) {
    const float w = panel::DisplayWidth();
    panel::Place((w - 360) / 2, 250, 360, 100);
    panel::Begin(11, "Load", kFixedWindowFlags);
    // Edits the shared nameInput, which doAfterUnsaved() emptied before this window was shown.
    ImGui::InputTextWithHint(Label(30), Label(97), &nameInput);
    if (ImGui::Button(Label(11)) &&
        loadLevelNamed(nameInput, scene, materials, loadedSounds, soundFiles, audioEngine))
        showLoadWindow = false;
    // A failed load keeps the window open with its reason here. That includes a level that opened
    // without its sounds: the window stays although the level has changed.
    if (!statusMessage.empty()) ImGui::TextWrapped("%s", statusMessage.c_str());
    if (ImGui::Button(Label(12))) showLoadWindow = false;
    ImGui::End();
}

void gui::levelCreator(std::vector<shapeProp>& scene, std::vector<materialProp>& materials,
                       AudioSounds::RuntimeSounds& loadedSounds, std::vector<std::string>& soundFiles,
                       AudioSounds::Engine& audioEngine) {
    // With no level open there is nothing to edit, so the creator shows itself until a level
    // exists.
    if (!levelCreated && LName.empty()) showLevelCreator = true;
    const std::string title = Titled(120, "Level Creator");
    // Runs in each frame while the creator is wanted; the IsPopupOpen test keeps it from reopening
    // a popup that is already up.
    if (showLevelCreator && !ImGui::IsPopupOpen(title.c_str())) ImGui::OpenPopup(title.c_str());
    CentreNextWindow();
    if (!ImGui::BeginPopupModal(title.c_str(), nullptr, kModalFlags)) return;
    ImGui::TextUnformatted(Label(112));
    ImGui::InputTextWithHint(Label(113), Label(114), &nameInput);
    bool close = false;
    if (ImGui::Button(Label(111))) close = createLevel(scene, materials, loadedSounds, soundFiles, audioEngine);
    // Once a level is open there is one to go back to.
    if (levelCreated || !LName.empty()) {
        ImGui::SameLine();
        if (ImGui::Button(Label(12))) {
            // Cancel also drops the typed name and the refusal, so neither reappears when the
            // creator or another user of nameInput opens.
            nameInput.clear();
            levelCreatorError.clear();
            showLevelCreator = false;
            close = true;
        }
    }
    Refusal(levelCreatorError);
    // Closing must happen between a successful BeginPopupModal and EndPopup. showLevelCreator has
    // to be false by then, or the test at the top would open the popup again next frame;
    // createLevel() and Cancel both see to that.
    if (close || !showLevelCreator) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

void gui::classNamePopup() {
    const std::string title = Titled(115, "Class name");
    // The flag is consumed at once, so a single press opens the popup a single time and the user
    // can dismiss it.
    if (openClassNamePopup) {
        ImGui::OpenPopup(title.c_str());
        openClassNamePopup = false;
        classNameError.clear();
    }
    if (!ImGui::BeginPopup(title.c_str(), kFixedWindowFlags)) return;
    ImGui::TextUnformatted(Label(122));
    ImGui::InputTextWithHint(Label(115), Label(116), &nameInput);
    if (ImGui::BeginCombo(Label(119), newClassExtension.c_str())) {
        for (const char* extension : {".cpp", ".hpp"})
            if (ImGui::Selectable(extension, newClassExtension == extension)) newClassExtension = extension;
        ImGui::EndCombo();
    }
    // startClassEditor() runs just on a press, and the popup closes if it succeeds; a refusal
    // leaves it open with the reason below.
    if (ImGui::Button(Label(111)) && startClassEditor()) ImGui::CloseCurrentPopup();
    ImGui::SameLine();
    if (ImGui::Button(Label(12))) {
        nameInput.clear();
        classNameError.clear();
        ImGui::CloseCurrentPopup();
    }
    Refusal(classNameError);
    ImGui::EndPopup();
}

namespace {

// A modal of wrapped text lines with a Close button, opened once when pending and ready, and
// only while no other popup is open: opening it from the root would close that one.
void MessageModal(const std::string& title, bool& pending, bool ready, std::span<const std::string> lines) {
    // pending survives until the modal can open. If a build ends while the unsaved-changes
    // question is up, its message waits for the answer; if an error is pending too, the build
    // message goes first and the error follows once it is closed.
    if (pending && ready && !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) {
        ImGui::OpenPopup(title.c_str());
        pending = false;
    }
    CentreNextWindow();
    if (!ImGui::BeginPopupModal(title.c_str(), nullptr, kModalFlags)) return;
    // An auto-sized window has no width of its own to wrap at, so one is set from the font: 390
    // pixels at size 13.
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 30);
    for (const std::string& line : lines) ImGui::TextWrapped("%s", line.c_str());
    ImGui::PopTextWrapPos();
    if (ImGui::Button(Label(117))) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

}  // namespace

void gui::buildMessageModal() {
    // A span of one string shows buildMessage in place, without a copy. An empty message counts as
    // not ready and keeps the modal closed.
    MessageModal(Titled(121, "Build Message"), buildMessagePending, !buildMessage.empty(), {&buildMessage, 1});
}

// Has no readiness test of its own: showError() stores the lines before it sets errorPending.
void gui::errorModal() { MessageModal(Titled(89, "Error message"), errorPending, true, errorLines); }

void gui::unsavedChangesModal(std::vector<shapeProp>& scene, GLFWwindow* window, std::vector<materialProp>& materials,
                              std::vector<std::string>& soundFiles) {
    // The wording depends on what was asked for: one question for closing, another for a new level
    // or a load. With no level open the file name is left empty.
    const savePrompts::QuestionTexts texts{Titled(125, "Unsaved changes"),
                                           Label(afterUnsaved == AfterUnsaved::Close ? 126 : 129),
                                           LName.empty() ? "" : levelPath(PName, LName).filename().string(),
                                           Label(10), Label(127), Label(12)};
    // saveProject() is evaluated for Save alone. Asked for Load and answered Save, a successful
    // write leads to doAfterUnsaved(Load) and the Load window. Discard leaves the unsaved-changes
    // flag set: loadLevelNamed() clears it when another level opens, and closing goes by
    // closeConfirmed instead. Other answers do nothing here.
    const savePrompts::Answer answer = savePrompts::UnsavedQuestion(askAboutUnsaved, texts);
    // A save that fails keeps the editor as it was, with the Error modal.
    if (answer == savePrompts::Answer::Discard ||
        (answer == savePrompts::Answer::Save && saveProject(*this, scene, materials, soundFiles)))
        doAfterUnsaved(afterUnsaved, window);
}
