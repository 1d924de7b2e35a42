/*
 * Shortens labels and checks typed names before they become paths. The two refusal functions
 * return the reason as a message, so an empty string means the name is accepted. ClassNameRefusal
 * works on the text alone and does not notice an existing file, while LevelNameRefusal also looks
 * on disk.
 */
#include <climits>
#include <system_error>

#include "core/files/saveLoad.h"
#include "editor/actions/dialog_actions.h"

namespace dialogs {

std::string TruncateText(const std::string& text, float maxWidth,
                         const std::function<float(const std::string&)>& width) {
    if (width(text) <= maxWidth) return text;
    const std::string ellipsis = "...";
    const float ellipsisWidth = width(ellipsis);
    if (ellipsisWidth >= maxWidth) return ellipsis;
    // Tries the longest prefix first, so the first one that fits is the answer.
    for (size_t length = text.size(); length > 0; --length) {
        std::string prefix = text.substr(0, length);
        if (width(prefix) + ellipsisWidth <= maxWidth) return prefix + ellipsis;
    }
    return ellipsis;
}

std::string ClassNameRefusal(const std::string& name, const std::string& extension) {
    const std::string refused = "Invalid class name \"" + name + "\": ";
    if (name.empty()) return refused + "type a name";
    if (name == "." || name == "..") return refused + "it must be a file name";
    for (char ch : name) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters, so UTF-8 names need the cast.
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '/') return refused + "it must not contain /";
        if (c < 0x20 || c == 0x7f) return refused + "it must not contain control characters";
    }
    // NAME_MAX counts bytes: with a limit of 255 and ".cpp", the name may take 251.
    if (name.size() + extension.size() > NAME_MAX) return refused + "it is too long for a file name";
    return "";
}

std::string ClassSourcePath(const std::string& project, const std::string& name, const std::string& extension) {
    return project + "/Code/" + name + extension;
}

std::string LevelNameRefusal(const std::string& project, const std::string& level) {
    if (project.empty()) return "No project is open";
    if (!saveLoad::validLevelName(project, level) || level.find('\0') != std::string::npos)
        return "Invalid level name \"" + level + "\"";
    std::error_code error;
    if (std::filesystem::exists(saveLoad::levelPath(project, level), error))
        return "A level named \"" + level + "\" already exists";
    return "";
}

}  // namespace dialogs
