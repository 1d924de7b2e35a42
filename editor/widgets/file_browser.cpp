/*
 * Shows a modal chooser and keeps its state between frames: the shown folder, the typed text, the
 * last error and the chosen path. Open only raises flags; Display, called each frame, opens the
 * popup and draws it. Clicks and typed names lead to SetPwd, which changes the folder, or to
 * Select, which stores the path and closes the dialog. The caller then polls HasSelected and drops
 * the choice with ClearSelected.
 */
#include "editor/widgets/file_browser.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <system_error>

namespace widgets {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
    for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

bool IsFolder(const fs::path& path) {
    std::error_code error;
    return fs::is_directory(path, error);
}

bool IsFile(const fs::path& path) {
    std::error_code error;
    return fs::is_regular_file(path, error);
}

}  // namespace

FileBrowser::FileBrowser(int flags) : flags_(flags) {
    std::error_code error;
    pwd_ = fs::current_path(error);
}

bool FileBrowser::SetPwd(const fs::path& folder) {
    std::error_code error;
    const fs::path absolute = fs::absolute(folder, error);
    if (error || !IsFolder(absolute)) return false;
    // Opening the folder shows whether it can be read; without this an unreadable one would be
    // entered and look empty.
    fs::directory_iterator probe(absolute, error);
    if (error) return false;
    pwd_ = absolute.lexically_normal();
    // "/a/b/" becomes "/a/b"; otherwise the ".." button would first strip only the slash. The root
    // "/" has no relative part and stays.
    if (pwd_.has_relative_path() && pwd_.filename().empty()) pwd_ = pwd_.parent_path();  // no trailing slash
    return true;
}

void FileBrowser::Open() {
    open_ = true;
    openRequested_ = true;
    error_.clear();
    // An earlier choice in selected_ stays until ClearSelected, so a cancelled dialog still
    // reports it.
    typed_.clear();
}

void FileBrowser::Select(const fs::path& path) {
    selected_ = path;
    open_ = false;
}

bool FileBrowser::PassesFilters(const fs::path& file) const {
    if (filters_.empty()) return true;
    const std::string extension = Lower(file.extension().string());
    return std::any_of(filters_.begin(), filters_.end(),
                       [&](const std::string& filter) { return Lower(filter) == extension; });
}

std::vector<FileBrowser::Entry> FileBrowser::Entries() const {
    std::vector<Entry> folders, files;
    std::error_code error;
    // increment with an error_code ends the loop on a read failure instead of throwing, and the
    // entries found so far are kept.
    for (fs::directory_iterator it(pwd_, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        // Links are followed, so a link to a folder is listed as one; a broken link falls in
        // neither group.
        if (IsFolder(path))
            folders.push_back({path.filename().string(), true});
        else if (!(flags_ & SelectDirectory) && IsFile(path) && PassesFilters(path))
            files.push_back({path.filename().string(), false});
    }
    // Plain byte order: "Zoo" comes before "apple".
    auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    folders.insert(folders.end(), files.begin(), files.end());
    return folders;
}

bool FileBrowser::Choose(const std::string& typed) {
    error_.clear();
    if (typed.empty()) {
        if (flags_ & SelectDirectory) {
            Select(pwd_);
            return true;
        }
        error_ = "No file chosen";
        return false;
    }
    // An absolute typed path replaces pwd_ in the join; from /home/a the text ../b gives /home/b.
    const fs::path path = (pwd_ / typed).lexically_normal();
    if (IsFolder(path)) {
        if (flags_ & SelectDirectory) {
            Select(path);
            return true;
        }
        // True here means that the folder was entered, not that anything was chosen; the dialog
        // stays open.
        if (SetPwd(path)) return true;
        error_ = "Cannot open folder " + path.string();
        return false;
    }
    if (flags_ & SelectDirectory) {
        error_ = "Not a folder: " + path.string();
        return false;
    }
    if (!IsFile(path)) {
        error_ = "No such file: " + path.string();
        return false;
    }
    if (!PassesFilters(path)) {
        error_ = "Not a file of the offered types: " + path.filename().string();
        return false;
    }
    Select(path);
    return true;
}

bool FileBrowser::MakeFolder(const std::string& name) {
    error_.clear();
    if (!(flags_ & CreateNewDir)) return false;
    const fs::path component(name);
    // "a/b" has a parent path and "/a" a root, so neither can make a folder elsewhere than
    // directly in pwd_.
    if (name.empty() || name == "." || name == ".." || component.has_parent_path() || component.has_root_path()) {
        error_ = "Invalid folder name: " + name;
        return false;
    }
    std::error_code error;
    // A folder that exists already is no error and is just entered.
    fs::create_directory(pwd_ / component, error);
    if (error) {
        error_ = "Cannot create folder " + (pwd_ / component).string() + ": " + error.message();
        return false;
    }
    return SetPwd(pwd_ / component);
}

void FileBrowser::Display() {
    const std::string id = PopupId();
    if (openRequested_) {
        ImGui::OpenPopup(id.c_str());
        openRequested_ = false;
    }
    // After Close the popup may still be open in ImGui; going on lets BeginPopupModal see open_ as
    // false and close it.
    if (!open_ && !ImGui::IsPopupOpen(id.c_str())) return;

    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x / 2, display.y / 2), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    ImGui::SetNextWindowSize(ImVec2(560, 400), ImGuiCond_Appearing);
    if (!ImGui::BeginPopupModal(id.c_str(), &open_, ImGuiWindowFlags_NoSavedSettings)) {
        open_ = false;
        return;
    }
    ImGui::TextWrapped("%s", pwd_.string().c_str());
    if (ImGui::Button("..")) SetPwd(pwd_.parent_path());
    if (flags_ & SelectDirectory) {
        ImGui::SameLine();
        if (ImGui::Button("Choose this folder")) Select(pwd_);
    }

    // Room under the list for the path and Cancel rows, one more row for a new folder, and the
    // error line when there is one.
    const float footer = ImGui::GetFrameHeightWithSpacing() * ((flags_ & CreateNewDir) ? 3.0f : 2.0f) +
                         (error_.empty() ? 0.0f : ImGui::GetTextLineHeightWithSpacing());
    ImGui::BeginChild("##entries", ImVec2(0, -footer), true);
    for (const Entry& entry : Entries()) {
        const std::string label = entry.folder ? entry.name + "/" : entry.name;
        if (!ImGui::Selectable(label.c_str())) continue;
        if (entry.folder)
            SetPwd(pwd_ / entry.name);
        else
            Select(pwd_ / entry.name);
        // The click may have changed pwd_, so the rest of this listing is out of date.
        break;
    }
    ImGui::EndChild();

    ImGui::SetNextItemWidth(-90);
    const bool entered = ImGui::InputTextWithHint("##path", (flags_ & SelectDirectory) ? "Folder" : "File name",
                                                  &typed_, ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    if (ImGui::Button("Open", ImVec2(-1, 0)) || entered) {
        // After a failure the text stays for correction.
        if (Choose(typed_)) typed_.clear();
    }
    if (flags_ & CreateNewDir) {
        ImGui::SetNextItemWidth(-90);
        const bool made = ImGui::InputTextWithHint("##newfolder", "New folder name", &newFolder_,
                                                   ImGuiInputTextFlags_EnterReturnsTrue);
        ImGui::SameLine();
        if ((ImGui::Button("New folder", ImVec2(-1, 0)) || made) && MakeFolder(newFolder_)) newFolder_.clear();
    }
    if (!error_.empty()) ImGui::TextColored(ImVec4(1, 0.4f, 0.4f, 1), "%s", error_.c_str());
    if (ImGui::Button("Cancel")) Close();
    if (!open_) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

}  // namespace widgets
