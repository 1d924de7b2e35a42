/*
 * Shortens text to a given width and judges names entered for new classes and levels. The refusal
 * functions return the message to show; for a level, an empty string means that no objection was
 * found.
 */
#include <cctype>
#include <system_error>

#include "core/saveLoad.h"
#include "editor/dialog_actions.h"

namespace dialogs {

std::string TruncateText(const std::string& text, float maxWidth,
                         const std::function<float(const std::string&)>& width) {
    if (width(text) <= maxWidth) return text;
    const std::string ellipsis = "...";
    const float ellipsisWidth = width(ellipsis);
    if (ellipsisWidth >= maxWidth) return ellipsis;
    // Tries prefixes from the longest down. With 10 units per character and a maximum of 60, an
    // eight-letter "abcdefgh" ends as "abc...".
    for (size_t length = text.size(); length > 0; --length) {
        std::string prefix = text.substr(0, length);
        if (width(prefix) + ellipsisWidth <= maxWidth) return prefix + ellipsis;
    }
    return ellipsis;
}

bool IsClassName(const std::string& name) {
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) return false;
    for (char ch : name) {
        // The character functions are undefined for negative values, which a plain char can hold.
        const unsigned char c = static_cast<unsigned char>(ch);
        // Refusing bytes from 0x80 up keeps names ASCII whatever the locale says.
        if (c >= 0x80 || !(std::isalnum(c) || c == '_')) return false;
    }
    return true;
}

std::string ClassNameRefusal(const std::string& name) {
    return "Invalid class name \"" + name + "\": use letters, digits and _, not starting with a digit";
}

std::string ClassSourcePath(const std::string& project, const std::string& name, const std::string& extension) {
    return project + "/Code/" + name + extension;
}

std::string LevelNameRefusal(const std::string& project, const std::string& level) {
    if (project.empty()) return "No project is open";
    // Checked before the path is built from the name.
    if (!saveLoad::validLevelName(project, level) || level.find('\0') != std::string::npos)
        return "Invalid level name \"" + level + "\"";
    std::error_code error;
    if (std::filesystem::exists(saveLoad::levelPath(project, level), error))
        return "A level named \"" + level + "\" already exists";
    return "";
}

}  // namespace dialogs
