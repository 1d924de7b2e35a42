#include "ui/rml_source.h"

#include <cctype>

namespace ui {

namespace {

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

bool StartsWithNoCase(std::string_view text, size_t pos, std::string_view word) {
    if (pos + word.size() > text.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[pos + i])) != word[i]) return false;
    return true;
}

}  // namespace

std::string MapRcssToCss(std::string_view source) {
    std::string out;
    out.reserve(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        // A number followed by the unit "dp" that does not run on into a longer name.
        if (i > 0 && std::isdigit(static_cast<unsigned char>(source[i - 1])) && StartsWithNoCase(source, i, "dp") &&
            (i + 2 == source.size() || !IsNameChar(source[i + 2]))) {
            out += "px";
            ++i;
            continue;
        }
        out += source[i];
    }
    return out;
}

std::string MapRmlToHtml(std::string_view source) {
    std::string out;
    out.reserve(source.size());
    size_t i = 0;
    while (i < source.size()) {
        if (source[i] != '<') {
            out += source[i++];
            continue;
        }
        size_t name = i + 1;
        const bool closing = name < source.size() && source[name] == '/';
        if (closing) ++name;
        if (StartsWithNoCase(source, name, "rml") && (name + 3 == source.size() || !IsNameChar(source[name + 3]))) {
            out += closing ? "</html" : "<html";
            i = name + 3;
            continue;
        }
        if (!closing && StartsWithNoCase(source, name, "style") &&
            (name + 5 < source.size() && !IsNameChar(source[name + 5]))) {
            // Copy the style block with its lengths mapped, up to its closing tag.
            const size_t open = source.find('>', name);
            if (open == std::string_view::npos) break;
            size_t close = open + 1;
            while (close < source.size() && !(source[close] == '<' && StartsWithNoCase(source, close, "</style")))
                ++close;
            out.append(source.substr(i, open + 1 - i));
            out += MapRcssToCss(source.substr(open + 1, close - open - 1));
            i = close;
            continue;
        }
        out += source[i++];
    }
    if (i < source.size()) out.append(source.substr(i));
    return out;
}

bool IsRcssType(std::string_view type) {
    return type.size() == 9 && StartsWithNoCase(type, 0, "text/rcss");
}

}  // namespace ui
