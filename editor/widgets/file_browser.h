// A modal file or folder chooser on std::filesystem: title, type filters, start folder and the
// chosen path.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace widgets {

class FileBrowser {
public:
    enum Flags : int {
        SelectDirectory = 1 << 0,  // folders are chosen instead of files
        CreateNewDir = 1 << 1,     // new folders may be made from the dialog
    };

    explicit FileBrowser(int flags = 0);

    void SetTitle(std::string title) { title_ = std::move(title); }
    const std::string& Title() const { return title_; }
    // Extensions with their dot (".obj"); files of other types are not offered.
    void SetTypeFilters(std::vector<std::string> filters) { filters_ = std::move(filters); }
    const std::vector<std::string>& TypeFilters() const { return filters_; }
    // The folder the dialog shows; an unreadable one leaves the current folder.
    bool SetPwd(const std::filesystem::path& folder);
    const std::filesystem::path& Pwd() const { return pwd_; }
    int GetFlags() const { return flags_; }

    void Open() { open_ = true; }
    void Close() { open_ = false; }
    bool IsOpened() const { return open_; }
    // Draws the dialog while it is open.
    void Display();

    bool HasSelected() const { return !selected_.empty(); }
    const std::filesystem::path& GetSelected() const { return selected_; }
    void ClearSelected() { selected_.clear(); }
    // Sets the chosen path and closes the dialog.
    void Select(const std::filesystem::path& path);

private:
    int flags_ = 0;
    bool open_ = false;
    std::string title_;
    std::vector<std::string> filters_;
    std::filesystem::path pwd_;
    std::filesystem::path selected_;
};

}  // namespace widgets
