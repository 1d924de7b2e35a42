// The editor's panel state and the drawing of every editor window (global instance g).
// The record begins with a saveLoad status: file operations started from the panels run on g.
#pragma once

#include <future>
#include <string>
#include <vector>

#include "core/files/saveLoad.h"
#include "core/render/save_prompts.h"
#include "core/scene/scene.h"
#include "core/sounds/audio_sounds.h"
#include "editor/actions/dialog_actions.h"
#include "editor/widgets/file_browser.h"

struct GLFWwindow;
class Gizmo;

class gui : public saveLoad {
public:
    std::string newClassExtension = ".cpp";
    std::string aiMessages;
    std::string aiInput;
    bool connectionError = false;
    bool levelCreated = false;
    bool showLevelCreator = false;
    bool aiInputEnabled = true;
    bool openClassNamePopup = false;
    bool showMaterialEditor = false;
    std::string matName;
    std::string matTexture;
    std::string matTextureError;
    std::string buildMessage;
    std::shared_future<std::string> buildTask;
    float matColor[3] = {1, 1, 1};
    float matRoughness = 0.5f;
    float matMetallic = 0;
    float matEmission = 0;
    float matTransparency = 0;
    int editedMaterial = 0;
    std::string statusMessage;
    bool showLoadWindow = false;
    bool showStartWindow = false;
    bool showContentWindow = false;
    bool uiHovered = false;
    bool uiVisible = true;
    std::string nameInput;

    // The assistant server's address and port (installation settings) and the attempt in flight.
    std::string assistantServer;
    std::string assistantPort = "2001";
    std::future<int> assistantConnect;
    // The question on its way and its reply.
    std::future<dialogs::AssistantReply> assistantExchange;
    // Refusals shown in the class-name popup and the Level Creator.
    std::string classNameError;
    std::string levelCreatorError;
    // The Build Message modal opens once for each new build message.
    bool buildMessagePending = false;
    // What the last failure reported (a save: one line per writer that failed; a program that
    // could not be started); the Error modal shows the lines once.
    std::vector<std::string> errorLines;
    bool errorPending = false;
    // Closing, or opening another level, with unsaved changes: the question is asked first, and
    // what was asked for follows once it is answered (Save or Discard); Cancel goes back. Once
    // the close is confirmed (or nothing is unsaved) the frame loop may end.
    enum class AfterUnsaved { Close, NewLevel, Load };
    bool askAboutUnsaved = false;
    AfterUnsaved afterUnsaved = AfterUnsaved::Close;
    bool closeConfirmed = false;
    // "Saved: <files>" for a moment after a save that worked.
    savePrompts::Notice savedNotice;
    // Why the material editor's Create was refused (the edited material is gone).
    std::string materialError;

    gui() = default;
    // Waits for a running package build and connection attempt.
    ~gui();
    // Waits for the tasks beside the frame loop: a running package build is finished (its result
    // goes to standard error), the assistant's connect or exchange ends. Called before the
    // editor releases anything a task uses.
    void finishBackgroundTasks();
    gui(const gui&) = delete;
    gui& operator=(const gui&) = delete;

    // Everything the interface draws in one frame, in its fixed order.
    void render(std::vector<shapeProp>& scene, GLFWwindow* window, Gizmo& gizmo, widgets::FileBrowser& importBrowser,
                std::vector<materialProp>& materials, AudioSounds::RuntimeSounds& loadedSounds,
                std::vector<std::string>& soundFiles, AudioSounds::Engine& audioEngine,
                widgets::FileBrowser& moduleOutputBrowser, widgets::FileBrowser& textureBrowser,
                widgets::FileBrowser& soundBrowser);

    // Adds one shape of a type to the scene and selects it; false when nothing was added.
    bool newShape(int type, std::vector<shapeProp>& scene, std::vector<materialProp>& materials);

    // Starts a connection attempt to the assistant server unless one is running; the input
    // stays disabled until it succeeds.
    void connectAssistant();
    // Takes the result of a finished attempt without waiting.
    void pollAssistant();
    bool assistantConnecting() const { return assistantConnect.valid(); }
    // Sends gui::aiInput to the assistant beside the frame loop; the input stays disabled until
    // the reply is in.
    void sendQuestion();
    // Takes a finished exchange without waiting: its reply is added to the messages as text.
    void pollExchange();

    // --- Actions of the menus and dialogs (the scene and settings change only on success) ---
    // A label that fits maxWidth pixels of the current font.
    static std::string TruncateText(const std::string& text, float maxWidth);
    // Shows lines in the Error modal, opened once no other popup is open.
    void showError(std::vector<std::string> lines);
    // Whether the editor may end now that its window was asked to close: when nothing is unsaved
    // or the question was answered. Otherwise the question is asked and the answer awaited.
    bool mayClose();
    // Does what the start menu asked for at once when nothing is unsaved, else asks first.
    void askOrDo(AfterUnsaved next, GLFWwindow* window);
    void doAfterUnsaved(AfterUnsaved next, GLFWwindow* window);
    // Writes the open level and then the object-init file on status, keeping each writer's
    // outcome: a failure is printed as one line and shown in the Error modal. True, with the
    // unsaved-changes flag cleared and the saved notice shown, when both files were written.
    bool saveProject(saveLoad& status, const std::vector<shapeProp>& scene,
                     const std::vector<materialProp>& materials, const std::vector<std::string>& soundFiles);
    // Loads a level of the project with its sounds; failures go to statusMessage.
    bool loadLevelNamed(const std::string& level, std::vector<shapeProp>& scene, std::vector<materialProp>& materials,
                        AudioSounds::RuntimeSounds& loadedSounds, std::vector<std::string>& soundFiles,
                        AudioSounds::Engine& audioEngine);
    // Creates the level typed in nameInput (and the project settings naming it when there are
    // none) and opens it. A refused name or a file that cannot be written leaves the editor,
    // the scene and the open level as they were and sets levelCreatorError.
    bool createLevel(std::vector<shapeProp>& scene, std::vector<materialProp>& materials,
                     AudioSounds::RuntimeSounds& loadedSounds, std::vector<std::string>& soundFiles,
                     AudioSounds::Engine& audioEngine);
    // Starts the script editor on the class typed in nameInput; a refusal sets classNameError.
    bool startClassEditor();
    bool importModel(const std::string& path, const std::vector<materialProp>& materials);
    void textureChosen(const std::string& path, const std::vector<materialProp>& materials);
    void editMaterial(const std::vector<materialProp>& materials, size_t index);
    // Removes a material; the one being edited keeps its place in the editor.
    void deleteMaterial(std::vector<materialProp>& materials, size_t index);
    // Stores the editor's fields; false, with materialError set, when the edited material is gone.
    bool createMaterial(std::vector<materialProp>& materials);
    void startBuildFrom(const std::string& folder, const std::vector<shapeProp>& scene,
                        const std::vector<materialProp>& materials, const std::vector<std::string>& soundFiles);

    // --- Scene panels ---
    void propertiesWindow(std::vector<shapeProp>& scene, std::vector<materialProp>& materials);
    void materialZoneSelector(int zone, const std::string& title, shapeProp& shape,
                              const std::vector<materialProp>& materials);
    void creationWindow(std::vector<shapeProp>& scene, std::vector<materialProp>& materials);
    void gizmoWindow(Gizmo& gizmo);
    void lightSettingsWindow();
    void physicsSettingsWindow();
    void codeSelectWindow();
    void listWindow(const std::vector<shapeProp>& scene);
    void errorWindow();

    // --- Windows opened on demand ---
    void assistantWindow();
    void startMenu(std::vector<shapeProp>& scene, GLFWwindow* window, std::vector<materialProp>& materials,
                   std::vector<std::string>& soundFiles, widgets::FileBrowser& moduleOutputBrowser);
    void loadWindow(std::vector<shapeProp>& scene, std::vector<materialProp>& materials,
                    AudioSounds::RuntimeSounds& loadedSounds, std::vector<std::string>& soundFiles,
                    AudioSounds::Engine& audioEngine);
    void contentWindow(std::vector<shapeProp>& scene, std::vector<materialProp>& materials,
                       widgets::FileBrowser& importBrowser);
    void materialEditor(std::vector<materialProp>& materials, widgets::FileBrowser& textureBrowser);
    void levelCreator(std::vector<shapeProp>& scene, std::vector<materialProp>& materials,
                      AudioSounds::RuntimeSounds& loadedSounds, std::vector<std::string>& soundFiles,
                      AudioSounds::Engine& audioEngine);
    void classNamePopup();
    void fileBrowsers(std::vector<shapeProp>& scene, std::vector<materialProp>& materials,
                      AudioSounds::RuntimeSounds& loadedSounds, std::vector<std::string>& soundFiles,
                      AudioSounds::Engine& audioEngine, widgets::FileBrowser& moduleOutputBrowser,
                      widgets::FileBrowser& textureBrowser, widgets::FileBrowser& importBrowser,
                      widgets::FileBrowser& soundBrowser);
    void buildMessageModal();
    void errorModal();
    void unsavedChangesModal(std::vector<shapeProp>& scene, GLFWwindow* window, std::vector<materialProp>& materials,
                             std::vector<std::string>& soundFiles);
};

extern gui g;

// ImGui window flags of the fixed panels: no resize, no move, no collapse, no saved settings.
inline constexpr int kFixedWindowFlags = 294;
