/*
 * Draws the editor frame by frame and carries out its commands. Buttons, keys and dialogs mostly
 * set flags, and the popups they ask for are opened later from the root of render(). Exit and Open
 * both pass through Leave(), which goes straight on to Go() or parks the request in leaving_ until
 * the question about unsaved text is answered. The text counts as unsaved when it differs from
 * savedText_, which LoadFile() and SaveFile() bring up to date.
 */
#include "ide/kxidegui.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <filesystem>
#include <iostream>

#include "core/system/build_config.h"
#include "core/system/child_process.h"
#include "core/system/error_handler.h"
#include "ide/field_text.h"
#include "ide/source_file.h"

kxidegui fg;

namespace {

constexpr const char* kLoadDialog = "Load File";
constexpr const char* kSaveFailure = "Save failed";

constexpr const char* kUnsavedQuestion = "Unsaved changes";

void ReplaceTabs(std::string& text) {
    // The search resumes behind the two spaces just put in: in "a\tb" the tab at 1 is replaced and
    // the search goes on at 3.
    for (size_t i = text.find('\t'); i != std::string::npos; i = text.find('\t', i + 2)) text.replace(i, 1, "  ");
}

std::string TabsReplaced(std::string text) {
    ReplaceTabs(text);
    return text;
}

}  // namespace

void kxidegui::LoadFile(const std::string& file) {
    // Kept even when the read fails, so a name that could not be opened is still the one "Save"
    // writes to.
    path = file;
    const SourceFile::ReadResult read = SourceFile::Read(file);
    switch (read.status) {
        case SourceFile::ReadResult::Status::Read:
            text = FieldText::ToField(read.bytes);
            // Holds the field's form of the text, not the file's bytes, so that HasUnsavedText()
            // compares like with like.
            savedText_ = text;
            break;
        case SourceFile::ReadResult::Status::CannotOpen:
            std::cerr << "KXIDE: could not open \"" << file << "\", starting with an empty buffer." << std::endl;
            text.clear();
            savedText_.clear();
            break;
        case SourceFile::ReadResult::Status::TooLarge:
            // Editing an empty buffer here would let a save overwrite the file.
            ErrorHandler::ShowFatalError("Open Error", "The file \"" + file + "\" is larger than " +
                                                           std::to_string(SourceFile::kMaxBytes / (1024 * 1024)) +
                                                           " MiB and cannot be edited");
            break;
    }
}

bool kxidegui::SaveFile() {
    const SourceFile::SaveResult saved = SourceFile::Save(path, FieldText::FromField(text));
    if (saved.status == SourceFile::SaveResult::Status::Saved) {
        // Moved only on success: after a failed save, changed text still counts as unsaved and
        // leaving still asks.
        savedText_ = text;
        savePrompts::Show(savedNotice_, "Saved: " + std::filesystem::path(path).filename().string());
        return true;
    }
    if (path.empty())
        saveError_ = "Unable to save the file: no file was named on the command line. The text is kept.";
    else if (saved.status == SourceFile::SaveResult::Status::CannotOpen)
        saveError_ = "Unable to save the file \"" + path + "\": " + saved.error + ". The text is kept.";
    else
        saveError_ = "Could not save \"" + path + "\": " + saved.error + ". The file was left unchanged.";
    std::cerr << "KXIDE: " << saveError_ << std::endl;
    // Only a flag, because a save can start from a key event between frames or inside the "Menu"
    // window, where a popup opened directly would get another ID than the one RenderSaveFailure()
    // draws.
    openSaveFailure_ = true;
    return false;
}

// render() replaces tabs in text but not in savedText_, so without the copies a file holding a tab
// would count as edited after its first frame.
bool kxidegui::HasUnsavedText() const { return TabsReplaced(text) != TabsReplaced(savedText_); }

void kxidegui::RequestExit() { Leave(Leaving::Exit); }

void kxidegui::Leave(Leaving way) {
    if (!HasUnsavedText()) return Go(way);
    // Outlives this frame, since the answer may come many frames later; a second request made
    // before then replaces the first.
    leaving_ = way;
    askUnsaved_ = true;
}

void kxidegui::Go(Leaving way) {
    if (way == Leaving::Open)
        // The other editor ends before this one does; its status is not looked at.
        child::Run({build_config::FindInstalledProgram("KXIDE").string(), loadName_}, {});
    // Clearing the flag destroys nothing here: the current frame is still drawn to its end, and
    // the main loop stops at its next check.
    if (way != Leaving::None) running = false;
}

void kxidegui::render() {
    const ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
    ImGui::SetNextWindowSize(io.DisplaySize, ImGuiCond_Always);
    ImGui::Begin("KXIDE", nullptr, editorWindowFlags);
    ReplaceTabs(text);
    ImGui::InputTextMultiline("##code", &text, ImVec2(-1, -1), ImGuiInputTextFlags_AllowTabInput);
    ImGui::End();

    if (menuVisible) RenderMenu();
    // The dialogs follow the menu so that its buttons take effect in the same frame. The question
    // comes after the load dialog, which can trigger it, and the failure message after the
    // question, whose "Save" can fail.
    RenderLoadDialog();
    RenderUnsavedQuestion();
    RenderSaveFailure();
    savePrompts::Draw(savedNotice_, io.DisplaySize.x / 2, 8);
}

void kxidegui::RenderMenu() {
    ImGui::Begin("Menu", nullptr, menuWindowFlags);
    if (ImGui::Button("Exit")) RequestExit();
    if (ImGui::Button("Save")) SaveFile();
    if (ImGui::Button("Open")) openLoadDialog_ = true;
    ImGui::End();
}

// Opened and drawn at the top of the ID stack, so both refer to the same popup.
void kxidegui::RenderLoadDialog() {
    if (openLoadDialog_) {
        ImGui::OpenPopup(kLoadDialog);
        openLoadDialog_ = false;
    }
    ImGui::SetNextWindowSize(ImVec2(420, 0), ImGuiCond_Appearing);
    if (!ImGui::BeginPopupModal(kLoadDialog)) return;
    ImGui::InputText("File name", &loadName_);
    if (ImGui::Button("Open") && !loadName_.empty()) {
        // The question about unsaved text is asked from the root, once this dialog is closed.
        ImGui::CloseCurrentPopup();
        // loadName_ is left filled because Go() hands it to the new editor, perhaps only after the
        // question is answered.
        Leave(Leaving::Open);
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) {
        loadName_.clear();
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

void kxidegui::RenderUnsavedQuestion() {
    const savePrompts::QuestionTexts texts{kUnsavedQuestion,
                                           "The text has changes that are not saved. Save them first?",
                                           path.empty() ? "" : std::filesystem::path(path).filename().string(),
                                           "Save", "Discard", "Cancel"};
    switch (savePrompts::UnsavedQuestion(askUnsaved_, texts)) {
        case savePrompts::Answer::Save:
            // A failed save keeps the window, with the reason in its own dialog.
            if (SaveFile()) Go(leaving_);
            break;
        case savePrompts::Answer::Discard:
            Go(leaving_);
            break;
        case savePrompts::Answer::Cancel:
            // Forgets the request but not loadName_, so the load dialog shows the same name when
            // it is opened again.
            leaving_ = Leaving::None;
            break;
        case savePrompts::Answer::None:
            break;
    }
}

void kxidegui::RenderSaveFailure() {
    if (openSaveFailure_) {
        ImGui::OpenPopup(kSaveFailure);
        openSaveFailure_ = false;
    }
    if (!ImGui::BeginPopupModal(kSaveFailure, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    // In a display 800 units wide the text wraps at 640.
    ImGui::PushTextWrapPos(ImGui::GetIO().DisplaySize.x * 0.8f);  // long paths wrap inside the window
    ImGui::TextUnformatted(saveError_.c_str());
    ImGui::PopTextWrapPos();
    if (ImGui::Button("OK")) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}
