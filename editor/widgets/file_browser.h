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

    // One line of the listing.
    struct Entry {
        std::string name;
        bool folder = false;
    };

    // Starts in the working directory.
    explicit FileBrowser(int flags = 0);

    void SetTitle(std::string title) { title_ = std::move(title); }
    const std::string& Title() const { return title_; }
    // Extensions with their dot (".obj"), compared without regard to case; an empty list offers
    // every file.
    void SetTypeFilters(std::vector<std::string> filters) { filters_ = std::move(filters); }
    const std::vector<std::string>& TypeFilters() const { return filters_; }
    // The folder the dialog shows; false, leaving the current folder, for one that is not a
    // readable folder.
    bool SetPwd(const std::filesystem::path& folder);
    const std::filesystem::path& Pwd() const { return pwd_; }
    int GetFlags() const { return flags_; }

    void Open();
    void Close() { open_ = false; }
    bool IsOpened() const { return open_; }
    // Draws the modal dialog while it is open; call once a frame outside any other window.
    void Display();

    bool HasSelected() const { return !selected_.empty(); }
    const std::filesystem::path& GetSelected() const { return selected_; }
    void ClearSelected() { selected_.clear(); }
    // Sets the chosen path and closes the dialog.
    void Select(const std::filesystem::path& path);

    // What the dialog lists in its folder: sub-folders, then (unless choosing folders) the
    // regular files that pass the type filters; each group in name order. Nothing for an
    // unreadable folder.
    std::vector<Entry> Entries() const;
    bool PassesFilters(const std::filesystem::path& file) const;
    // A typed name or path (relative to the shown folder): a folder is entered (or chosen when
    // choosing folders), a file that passes the filters is chosen. Anything else sets Error()
    // and returns false.
    bool Choose(const std::string& typed);
    // Makes a sub-folder of the shown folder (dialogs with CreateNewDir) and enters it. The
    // name must be one path component; failures set Error().
    bool MakeFolder(const std::string& name);
    const std::string& Error() const { return error_; }

private:
    std::string PopupId() const { return title_ + "###" + title_; }

    int flags_ = 0;
    bool open_ = false;
    bool openRequested_ = false;
    std::string title_;
    std::vector<std::string> filters_;
    std::filesystem::path pwd_;
    std::filesystem::path selected_;
    std::string typed_;
    std::string newFolder_;
    std::string error_;
};

}  // namespace widgets
