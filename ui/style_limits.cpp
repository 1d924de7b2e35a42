#include "ui/style_limits.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace ui {

namespace {

// The position after a comment or quoted string that starts at i, or i when none starts there.
size_t SkipCommentOrString(std::string_view css, size_t i) {
    if (css.compare(i, 2, "/*") == 0) {
        const size_t end = css.find("*/", i + 2);
        return end == std::string_view::npos ? css.size() : end + 2;
    }
    const char quote = css[i];
    if (quote != '"' && quote != '\'') return i;
    for (size_t k = i + 1; k < css.size(); ++k) {
        if (css[k] == '\\') ++k;
        else if (css[k] == quote) return k + 1;
    }
    return css.size();
}

bool StartsName(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalpha(u) || c == '_' || c == '-' || c == '*' || u >= 0x80;
}

// The most parts of any selector in a comma-separated list; stops counting above the limit.
int MostSelectorParts(std::string_view list) {
    int parts = 0, most = 0, parens = 0;
    bool compoundStart = true;
    for (size_t i = 0; i < list.size() && most <= kMaxSelectorParts; ++i) {
        const size_t skipped = SkipCommentOrString(list, i);
        if (skipped != i) {
            i = skipped - 1;
            compoundStart = false;
            continue;
        }
        const char c = list[i];
        if (c == ',' && parens == 0) {
            most = std::max(most, parts);
            parts = 0;
            compoundStart = true;
        } else if (c == '(') {
            ++parens;
            compoundStart = true;
        } else if (c == ')') {
            parens = std::max(0, parens - 1);
            compoundStart = false;
        } else if (std::isspace(static_cast<unsigned char>(c)) || c == '>' || c == '+' || c == '~') {
            compoundStart = true;
        } else if (c == '.' || c == '#' || c == ':' || c == '[') {
            ++parts;
            if (c == ':' && i + 1 < list.size() && list[i + 1] == ':') ++i;
            if (c == '[') {
                while (i + 1 < list.size() && list[i + 1] != ']') {
                    const size_t after = SkipCommentOrString(list, i + 1);
                    i = after != i + 1 ? after - 1 : i + 1;
                }
            }
            compoundStart = false;
        } else if (c == '\\' || StartsName(c)) {
            if (c == '\\') ++i;
            if (compoundStart) ++parts;
            compoundStart = false;
        } else {
            compoundStart = false;
        }
        most = std::max(most, parts);
    }
    return most;
}

bool IsAtRule(std::string_view prelude) {
    const size_t first = prelude.find_first_not_of(" \t\r\n\f");
    return first != std::string_view::npos && prelude[first] == '@';
}

bool StartsWithNoCase(std::string_view text, size_t pos, std::string_view lowerWord) {
    if (pos > text.size() || text.size() - pos < lowerWord.size()) return false;
    for (size_t k = 0; k < lowerWord.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(text[pos + k])) != lowerWord[k]) return false;
    return true;
}

size_t FindNoCase(std::string_view text, std::string_view lowerWord, size_t from) {
    for (size_t i = from; i < text.size(); ++i)
        if (StartsWithNoCase(text, i, lowerWord)) return i;
    return std::string_view::npos;
}

}  // namespace

std::string StyleSheetProblem(std::string_view css) {
    if (css.size() > kMaxStyleSheetBytes)
        return "is longer than " + std::to_string(kMaxStyleSheetBytes) + " bytes";
    // Per open block: whether it holds rules (the sheet, at-rules) rather than declarations.
    std::vector<bool> holdsRules;
    size_t prelude = 0;
    for (size_t i = 0; i < css.size(); ++i) {
        const size_t skipped = SkipCommentOrString(css, i);
        if (skipped != i) {
            i = skipped - 1;
            continue;
        }
        const char c = css[i];
        const bool amongRules = holdsRules.empty() || holdsRules.back();
        if (c == '{') {
            const std::string_view head = css.substr(prelude, i - prelude);
            const bool atRule = IsAtRule(head);
            if (amongRules && !atRule && MostSelectorParts(head) > kMaxSelectorParts)
                return "has a selector of more than " + std::to_string(kMaxSelectorParts) + " parts";
            holdsRules.push_back(amongRules && atRule);
            if (holdsRules.size() > static_cast<size_t>(kMaxBlockDepth))
                return "nests blocks deeper than " + std::to_string(kMaxBlockDepth) + " levels";
            prelude = i + 1;
        } else if (c == '}') {
            // The layout library takes everything from the end of the last block to the next
            // "{" as that rule's selector, a "}" that closes nothing included.
            if (!holdsRules.empty()) {
                holdsRules.pop_back();
                prelude = i + 1;
            }
        } else if (c == ';' && amongRules && IsAtRule(css.substr(prelude, i - prelude))) {
            prelude = i + 1;  // the end of a statement such as "@import ...;"
        }
    }
    return {};
}

std::string StyleElementsProblem(std::string_view markup) {
    for (size_t i = 0; (i = markup.find('<', i)) != std::string_view::npos;) {
        if (markup.compare(i, 4, "<!--") == 0) {
            const size_t end = markup.find("-->", i + 4);
            if (end == std::string_view::npos) break;
            i = end + 3;
            continue;
        }
        const size_t after = i + 6;
        if (!StartsWithNoCase(markup, i + 1, "style") || after >= markup.size() ||
            std::isalnum(static_cast<unsigned char>(markup[after])) || markup[after] == '-') {
            ++i;
            continue;
        }
        const size_t open = markup.find('>', after);
        if (open == std::string_view::npos) break;
        const size_t close = FindNoCase(markup, "</style", open + 1);
        const size_t end = close == std::string_view::npos ? markup.size() : close;
        if (std::string problem = StyleSheetProblem(markup.substr(open + 1, end - open - 1)); !problem.empty())
            return problem;
        i = end;
    }
    return {};
}

}  // namespace ui
