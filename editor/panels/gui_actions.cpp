// What the menus and dialogs do on g, apart from drawing.
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <chrono>
#include <cstdio>
#include <system_error>

#include "core/net/tls_client.h"
#include "core/render/pipeline.h"
#include "core/scene/template_shapes.h"
#include "core/system/build_config.h"
#include "core/system/error_handler.h"
#include "editor/packaging/package_build.h"
#include "editor/panels/gui.h"
#include "editor/panels/panel_layout.h"

using namespace windowState;

// The shared helper does the cutting and gets the measuring as a callback. CalcTextSize needs a
// current ImGui font, so call this while a frame is being built.
std::string gui::TruncateText(const std::string& text, float maxWidth) {
    return dialogs::TruncateText(text, maxWidth, [](const std::string& t) { return ImGui::CalcTextSize(t.c_str()).x; });
}

void gui::sendQuestion() {
    if (aiInput.empty() || assistantExchange.valid()) return;
    // Switched off before the connection test on purpose: without a connection the input stays
    // disabled, and a later successful pollAssistant() enables it again. The typed question is
    // kept in that case.
    aiInputEnabled = false;
    if (!Client::ssl) {
        connectionError = true;
        return;
    }
    aiMessages += "> " + dialogs::ShowableText(aiInput) + "\n";
    // The task owns a copy of the question, so clearing aiInput right after the start cannot
    // change what is sent.
    assistantExchange = std::async(std::launch::async, [question = aiInput] {
        const CrashSignalStack signalStack;
        return dialogs::AskAssistant(Client::ssl, question);
    });
    aiInput.clear();
}

void gui::pollExchange() {
    if (!assistantExchange.valid() ||
        assistantExchange.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    const dialogs::AssistantReply reply = assistantExchange.get();
    // A question that could not be sent counts as a lost connection: the error window is requested
    // and the input stays off until a new connect succeeds.
    if (!reply.sent) {
        connectionError = true;
        aiInputEnabled = false;
        return;
    }
    // An empty reply adds nothing but still enables the input below. Otherwise the reply ends in
    // exactly one added newline at most: "Hi" becomes "Hi\n", while "Hi\n" stays as it is. back()
    // has a character to read because sendQuestion() put the question there first.
    if (!reply.text.empty()) {
        aiMessages += dialogs::ShowableText(reply.text);
        if (aiMessages.back() != '\n') aiMessages += '\n';
    }
    aiInputEnabled = true;
}

bool gui::saveProject(saveLoad& status, const std::vector<shapeProp>& scene,
                      const std::vector<materialProp>& materials, const std::vector<std::string>& soundFiles) {
    std::vector<std::string> failures;
    // Both writers run even if the first fails, so one attempt reports both problems. They share
    // status, which is why its message is collected straight after each call and not at the end.
    status.saveLevel(scene, PName, LName, ABI, shadowMap, Objects, UIPath, fontPath, materials, soundFiles);
    if (status.failed) failures.push_back(status.message);
    status.saveOInit(Shapes::VShapes, materials, soundFiles, PName);
    if (status.failed) failures.push_back(status.message);
    if (failures.empty()) {
        changes = false;
        const std::string files =
            levelPath(PName, LName).filename().string() + ", " + objectInitPath(PName).filename().string();
        savePrompts::Show(savedNotice, std::string(panel::Label(128)) + ": " + files);
        return true;
    }
    for (const std::string& failure : failures) std::fprintf(stderr, "Save failed: %s\n", failure.c_str());
    // The lines are moved away here, so printing them has to come first. The unsaved-changes flag
    // keeps its value on this path.
    showError(std::move(failures));
    return false;
}

// Replaces lines that were not shown yet; errorModal() picks up the flag when it can open.
void gui::showError(std::vector<std::string> lines) {
    errorLines = std::move(lines);
    errorPending = true;
    uiVisible = true;  // a hidden interface (F1) would hide the message
}

// Meant to be asked repeatedly. With unsaved changes the first call raises the question and
// returns false; after Discard or a successful Save, doAfterUnsaved() sets closeConfirmed and the
// next call returns true. The window is passed as null because the caller already has the close
// request.
bool gui::mayClose() {
    if (closeConfirmed || !changes) return true;
    askOrDo(AfterUnsaved::Close, nullptr);
    return false;
}

void gui::askOrDo(AfterUnsaved next, GLFWwindow* window) {
    if (!changes) return doAfterUnsaved(next, window);
    // There is one slot for the pending request, so a newer request replaces one that has not been
    // answered.
    afterUnsaved = next;
    askAboutUnsaved = true;
    uiVisible = true;
}

// The window is used just for Close and may be null. The other two cases clear nameInput because
// the Load window, the Level Creator and the class-name popup share that field, and text left by
// one would appear in the next.
void gui::doAfterUnsaved(AfterUnsaved next, GLFWwindow* window) {
    switch (next) {
        case AfterUnsaved::Close:
            closeConfirmed = true;
            if (window) glfwSetWindowShouldClose(window, GLFW_TRUE);
            return;
        case AfterUnsaved::NewLevel:
            showLoadWindow = false;
            showStartWindow = false;
            nameInput.clear();
            levelCreatorError.clear();
            showLevelCreator = true;
            return;
        case AfterUnsaved::Load:
            showLoadWindow = true;
            showStartWindow = false;
            nameInput.clear();
            statusMessage.clear();
            return;
    }
}

bool gui::loadLevelNamed(const std::string& level, std::vector<shapeProp>& scene,
                         std::vector<materialProp>& materials, AudioSounds::RuntimeSounds& loadedSounds,
                         std::vector<std::string>& soundFiles, AudioSounds::Engine& audioEngine) {
    // The object is its own status: loadLevel is inherited and reports through failed and message.
    // After a failure the level name, the selection and the unsaved-changes flag are left alone.
    loadLevel(scene, PName, level, ABI, shadowMap, Objects, UIPath, fontPath, materials, soundFiles);
    if (failed) {
        statusMessage = message;
        return false;
    }
    // The name changes before the sounds are loaded. createLevel() depends on this order to tell a
    // level that did not load from one that opened without its sounds.
    LName = level;
    currentShape = -1;
    changes = false;
    // The material list is the new level's now.
    if (editedMaterial >= 0) editedMaterial = dialogs::kEditedMaterialGone;
    // A sound failure returns false although the level is already open, so callers must not read
    // false as "nothing changed". Without a started audio engine, null is passed in its place.
    std::string error;
    if (!AudioSounds::Load(audioEngine.started ? &audioEngine.engine : nullptr, PName, soundFiles, loadedSounds,
                           error)) {
        statusMessage = error;
        return false;
    }
    statusMessage.clear();
    return true;
}

bool gui::createLevel(std::vector<shapeProp>& scene, std::vector<materialProp>& materials,
                      AudioSounds::RuntimeSounds& loadedSounds, std::vector<std::string>& soundFiles,
                      AudioSounds::Engine& audioEngine) {
    const std::string level = nameInput;
    // The name is checked before anything is written, so a refused name leaves no file behind.
    levelCreatorError = dialogs::LevelNameRefusal(PName, level);
    if (!levelCreatorError.empty()) return false;
    // Joins the parts of a refusal: "Cannot write" with reason "disk full" gives "Cannot write:
    // disk full", and an empty reason adds no colon. It returns false so that callers can return
    // its result directly.
    auto refuse = [this](const std::string& error, const std::string& reason) {
        levelCreatorError = reason.empty() ? error : error + ": " + reason;
        return false;
    };
    std::error_code error;
    // The error_code overload reports a failed lookup as false instead of throwing.
    const bool hasSettings = std::filesystem::exists(projectSettingsPath(PName), error);
    std::string reason;
    if (std::string failure = createLevelFile(PName, level, reason); !failure.empty()) return refuse(failure, reason);
    const std::filesystem::path created = levelPath(PName, level);
    if (!hasSettings) {
        if (std::string failure = createProjectSettings(PName, level, reason); !failure.empty()) {
            // Takes back the level file written a moment ago, so a failed creation does not leave
            // a level without settings.
            std::filesystem::remove(created, error);  // no level of this name existed before
            return refuse(failure, reason);
        }
    }
    // A new project just received its Default texture: load the material textures afresh.
    pipeline::s_MaterialTextures.clear();
    // Only a level that did not open is a refusal here. If "cave" opens but one of its sounds
    // fails, loadLevelNamed() returns false with LName already "cave", and the creation still
    // counts as done; statusMessage keeps the reason.
    if (!loadLevelNamed(level, scene, materials, loadedSounds, soundFiles, audioEngine) && LName != level)
        return refuse(statusMessage, "");
    nameInput.clear();
    showLevelCreator = false;
    levelCreated = true;
    return true;
}

bool gui::startClassEditor() {
    classNameError = dialogs::ClassNameRefusal(nameInput, newClassExtension);
    if (!classNameError.empty()) return false;
    const std::string source = dialogs::ClassSourcePath(PName, nameInput, newClassExtension);
    const std::string program = build_config::FindInstalledProgram("KXIDE").string();
    // StartDetached writes its reason straight into classNameError, and the typed name stays in
    // place for another try.
    if (!dialogs::StartDetached({program, source}, classNameError)) return false;
    classNameError.clear();
    nameInput.clear();
    return true;
}

bool gui::importModel(const std::string& path, const std::vector<materialProp>& materials) {
    // An import adds to the templates in Shapes::VShapes, not to the scene; a shape is placed
    // later from the model's tile in the Content window.
    if (!dialogs::ImportTemplate(path, materials, Shapes::VShapes)) {
        statusMessage = std::string(panel::Label(124)) + ": " + path;
        return false;
    }
    changes = true;
    statusMessage.clear();
    return true;
}

void gui::textureChosen(const std::string& path, const std::vector<materialProp>& materials) {
    dialogs::CopyMaterialTexture(PName, matName, materials.size(), path, matTexture, matTextureError);
}

// Copies the material into the editor's fields. The list itself is unchanged until
// createMaterial() stores them at editedMaterial, so leaving the editor discards the edits. An
// index past the end is ignored.
void gui::editMaterial(const std::vector<materialProp>& materials, size_t index) {
    if (index >= materials.size()) return;
    const materialProp& m = materials[index];
    editedMaterial = static_cast<int>(index);
    materialError.clear();
    matName = m.name;
    matColor[0] = m.color.x;
    matColor[1] = m.color.y;
    matColor[2] = m.color.z;
    matTexture = m.TexPath;
    matRoughness = m.roughness;
    matMetallic = m.metallic;
    matEmission = m.emission;
    matTransparency = m.transparency;
    showMaterialEditor = true;
}

void gui::deleteMaterial(std::vector<materialProp>& materials, size_t index) {
    if (index >= materials.size()) return;
    materials.erase(materials.begin() + static_cast<std::ptrdiff_t>(index));
    // Erasing moves later materials down one place: with index 1 removed, the material at 3 is now
    // at 2. editedMaterial is an index, so without this step the editor would store into the wrong
    // material.
    editedMaterial = dialogs::EditedAfterDelete(editedMaterial, index);
    changes = true;
}

bool gui::createMaterial(std::vector<materialProp>& materials) {
    // editedMaterial selects between a new material and an existing one. On refusal the fields and
    // the window stay as they are, so the values typed are not lost.
    if (!dialogs::StoreMaterial(materials, editedMaterial,
                                dialogs::MaterialFromFields(matName, matColor, matTexture, matRoughness, matMetallic,
                                                            matEmission, matTransparency, materials.size()))) {
        materialError = "The material being edited was deleted; nothing was changed";
        return false;
    }
    materialError.clear();
    changes = true;
    // Back to the defaults declared in the class, so the next new material does not start with
    // this one's values.
    matName.clear();
    matTexture.clear();
    matColor[0] = matColor[1] = matColor[2] = 1;
    matRoughness = 0.5f;
    matMetallic = matEmission = matTransparency = 0;
    showMaterialEditor = false;
    return true;
}

void gui::startBuildFrom(const std::string& folder, const std::vector<shapeProp>& scene,
                         const std::vector<materialProp>& materials, const std::vector<std::string>& soundFiles) {
    // The open level goes into the package as the editor holds it, module choice included.
    guiPackageBuild::StartPackageBuild(buildTask, buildMessage, folder, PName, LName, ABI, scene, shadowMap, Objects,
                                       UIPath, fontPath, materials, soundFiles);
    // A message that is present right after the start is shown without waiting for a task; the
    // result of a running build arrives through buildTask in render().
    if (!buildMessage.empty()) buildMessagePending = true;
}
