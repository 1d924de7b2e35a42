#include "ui/nesting.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace ui {

namespace {

bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':'; }

bool OneOf(const std::string& name, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements without content.
bool IsVoid(const std::string& name) {
    return OneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param",
                        "source", "track", "wbr"});
}

// Elements whose content is text up to their own closing tag.
bool IsRawText(const std::string& name) { return OneOf(name, {"script", "style", "textarea", "title"}); }

// Elements that an opening tag of the same name closes when it is the innermost open one.
bool ClosesSibling(const std::string& name) {
    return OneOf(name, {"p", "li", "dt", "dd", "option", "tr", "td", "th"});
}

size_t FindNoCase(std::string_view text, std::string_view word, size_t from) {
    for (size_t i = from; i + word.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < word.size() && std::tolower(static_cast<unsigned char>(text[i + k])) == word[k]) ++k;
        if (k == word.size()) return i;
    }
    return std::string_view::npos;
}

// The end of a tag that starts at from: the '>' outside quoted attribute values, or npos.
size_t TagEnd(std::string_view text, size_t from) {
    char quote = 0;
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::string_view::npos;
}

}  // namespace

int NestingDepth(std::string_view text, int limit) {
    std::vector<std::string> open;
    int deepest = 0;
    size_t i = 0;
    while ((i = text.find('<', i)) != std::string_view::npos) {
        if (text.compare(i, 4, "<!--") == 0) {
            const size_t end = text.find("-->", i + 4);
            if (end == std::string_view::npos) break;
            i = end + 3;
            continue;
        }
        const bool closing = i + 1 < text.size() && text[i + 1] == '/';
        size_t n = i + (closing ? 2 : 1);
        std::string name;
        while (n < text.size() && IsNameChar(text[n]))
            name += static_cast<char>(std::tolower(static_cast<unsigned char>(text[n++])));
        if (name.empty()) {  // "<!DOCTYPE", "<?xml", a lone '<' in text
            ++i;
            continue;
        }
        const size_t end = TagEnd(text, n);
        if (end == std::string_view::npos) break;
        i = end + 1;
        if (closing) {
            const auto match = std::find(open.rbegin(), open.rend(), name);
            if (match != open.rend()) open.erase(std::next(match).base(), open.end());
            continue;
        }
        // As the HTML parser reads it, "<div/>" opens a div: only void elements close themselves.
        if (IsVoid(name)) continue;
        if (IsRawText(name)) {
            const size_t close = FindNoCase(text, "</" + name, i);
            if (close == std::string_view::npos) break;
            i = close;
            continue;
        }
        if (ClosesSibling(name) && !open.empty() && open.back() == name) open.pop_back();
        open.push_back(std::move(name));
        deepest = std::max(deepest, static_cast<int>(open.size()));
        if (deepest > limit) return deepest;
    }
    return deepest;
}

}  // namespace ui
