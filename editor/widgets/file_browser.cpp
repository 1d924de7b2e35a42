#include "editor/widgets/file_browser.h"

#include <imgui.h>

#include <algorithm>
#include <system_error>

namespace widgets {

namespace fs = std::filesystem;

FileBrowser::FileBrowser(int flags) : flags_(flags) {
    std::error_code error;
    pwd_ = fs::current_path(error);
}

bool FileBrowser::SetPwd(const fs::path& folder) {
    std::error_code error;
    const fs::path absolute = fs::absolute(folder, error);
    if (error || !fs::is_directory(absolute, error)) return false;
    pwd_ = absolute.lexically_normal();
    return true;
}

void FileBrowser::Select(const fs::path& path) {
    selected_ = path;
    open_ = false;
}

void FileBrowser::Display() {
    if (!open_) return;
    const std::string id = title_ + "###" + title_;
    ImGui::SetNextWindowSize(ImVec2(520, 360), ImGuiCond_Appearing);
    if (!ImGui::Begin(id.c_str(), &open_)) {
        ImGui::End();
        return;
    }
    ImGui::TextUnformatted(pwd_.string().c_str());
    if (ImGui::Button("..")) SetPwd(pwd_.parent_path());
    if (flags_ & SelectDirectory) {
        ImGui::SameLine();
        if (ImGui::Button("OK")) Select(pwd_);
    }
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    for (fs::directory_iterator it(pwd_, error), end; !error && it != end; it.increment(error)) entries.push_back(*it);
    std::sort(entries.begin(), entries.end(),
              [](const fs::directory_entry& a, const fs::directory_entry& b) { return a.path() < b.path(); });
    ImGui::BeginChild("entries");
    for (const fs::directory_entry& entry : entries) {
        std::error_code kindError;
        const bool folder = entry.is_directory(kindError);
        const std::string name = entry.path().filename().string();
        if (folder) {
            if (ImGui::Selectable((name + "/").c_str())) {
                SetPwd(entry.path());
                break;
            }
        } else if (!(flags_ & SelectDirectory)) {
            const std::string extension = entry.path().extension().string();
            if (!filters_.empty() && std::find(filters_.begin(), filters_.end(), extension) == filters_.end()) continue;
            if (ImGui::Selectable(name.c_str())) Select(entry.path());
        }
    }
    ImGui::EndChild();
    ImGui::End();
}

}  // namespace widgets
