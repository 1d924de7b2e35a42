/*
 * Rewrites markup and style sheets in the game-UI dialect as HTML and CSS by scanning the text
 * directly, with no tree built. MapRmlToHtml walks the markup and hands style blocks to
 * MapRcssToCss and style attribute values to MapRcssDeclarations. Both of those map lengths first,
 * then split declaration blocks at top-level semicolons and rewrite them one at a time in
 * MapDeclaration. The functions share no state, and what they don't recognise is copied through.
 * Unterminated constructs are tolerated: the remaining text is still written out.
 */
#include "ui/rml_source.h"

#include <cctype>
#include <string>
#include <vector>

namespace ui {

namespace {

// The cast matters here and in the other character tests: the cctype functions are undefined for
// negative char values, which bytes above 127 can be.
bool IsNameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; }

// The word must be given in lower case, since only the text is lowered. A pos at or past the end
// simply yields false for a non-empty word, so callers may pass j + 1 without checking it.
bool StartsWithNoCase(std::string_view text, size_t pos, std::string_view word) {
    if (pos + word.size() > text.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[pos + i])) != word[i]) return false;
    return true;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The result views the caller's storage, so it must not outlive that text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

// A number followed by the unit "dp" that does not run on into a longer name becomes pixels.
std::string MapLengths(std::string_view source) {
    std::string out;
    out.reserve(source.size());
    for (size_t i = 0; i < source.size(); ++i) {
        // In "10dp" the match is at index 2, after the digit 0, giving "10px". "10dpi" stays as it
        // is because the i is a name character, and a "dp" without a digit before it stays too.
        if (i > 0 && std::isdigit(static_cast<unsigned char>(source[i - 1])) && StartsWithNoCase(source, i, "dp") &&
            (i + 2 == source.size() || !IsNameChar(source[i + 2]))) {
            out += "px";
            // Skips the "d"; the loop's own increment then skips the "p".
            ++i;
            continue;
        }
        out += source[i];
    }
    return out;
}

// Splits at the separator where it stands outside quotes, parentheses and comments.
std::vector<std::string_view> SplitTopLevel(std::string_view text, char separator) {
    // The parts are views into text and exclude the separators. There is always at least one, and
    // empty ones are kept: "a:b;" split at ';' gives "a:b" and "".
    std::vector<std::string_view> parts;
    size_t start = 0;
    int depth = 0;
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            // A backslash inside quotes skips the next character, so an escaped quote does not end
            // the string.
            if (c == '\\') ++i;
            else if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && depth > 0) {
            // The depth guard keeps an unmatched ')' from driving the count below zero, which
            // would stop later separators from splitting.
            --depth;
        } else if (c == separator && depth == 0) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

bool HasBorderStyle(std::string_view value) {
    static const char* const kStyles[] = {"none",  "hidden", "dotted", "dashed", "solid",
                                          "double", "groove", "ridge", "inset", "outset"};
    // Splitting at top level keeps a colour such as "rgb(0, 0, 0)" as one word. Repeated spaces
    // give empty words, which match no style.
    for (std::string_view word : SplitTopLevel(value, ' ')) {
        const std::string w = Lower(Trim(word));
        for (const char* style : kStyles)
            if (w == style) return true;
    }
    return false;
}

// "image(path)" or "image( 'path' )" of a decorator; empty for other decorators.
std::string DecoratorImage(std::string_view value) {
    value = Trim(value);
    // Calling back() is valid here because the prefix test has already proved that value holds at
    // least five characters.
    if (!StartsWithNoCase(value, 0, "image") || value.back() != ')') return {};
    std::string_view rest = Trim(value.substr(5));
    if (rest.empty() || rest.front() != '(') return {};
    // The text starts with '(' and ends with ')', so its size is at least 2 and the subtraction
    // can't wrap. For "image( 'a.png' )" this leaves 'a.png' in its quotes, which the next step
    // removes; "image()" gives an empty result, the same as another decorator.
    rest = Trim(rest.substr(1, rest.size() - 2));
    if (rest.size() >= 2 && (rest.front() == '"' || rest.front() == '\'') && rest.back() == rest.front())
        rest = rest.substr(1, rest.size() - 2);
    return std::string(rest);
}

std::string MapDeclaration(std::string_view declaration) {
    const size_t colon = declaration.find(':');
    // Text without a colon, such as the empty part after a final semicolon, passes through
    // unchanged.
    if (colon == std::string_view::npos) return std::string(declaration);
    const std::string name = Lower(Trim(declaration.substr(0, colon)));
    const std::string_view value = declaration.substr(colon + 1);
    // Borders are solid: the width and colour shorthand names no style, and a width alone draws.
    if (name == "border" || name == "border-top" || name == "border-right" || name == "border-bottom" ||
        name == "border-left") {
        if (HasBorderStyle(value)) return std::string(declaration);
        std::string out(declaration);
        const size_t important = value.find('!');
        // The style has to come before the priority: "border: 1px red !important" becomes "border:
        // 1px red solid !important". The index found in value is shifted by colon + 1 to fit the
        // whole declaration.
        if (important != std::string_view::npos) return out.insert(colon + 1 + important, "solid ");
        // Inserting after the last visible character keeps trailing whitespace at the end. The
        // search can't fail, as the colon itself is not whitespace.
        return out.insert(out.find_last_not_of(" \t\r\n") + 1, " solid");
    }
    if (name == "border-width") return std::string(declaration) + ";border-style:solid";
    if (name.starts_with("border-") && name.ends_with("-width")) {
        // Dropping the six characters of "-width" turns "border-top-width" into "border-top", so
        // "border-top-style:solid" is appended.
        const std::string side = name.substr(0, name.size() - 6);
        return std::string(declaration) + ";" + side + "-style:solid";
    }
    // The image decorator stretches its image over the element's padding box.
    if (name == "decorator") {
        const std::string image = DecoratorImage(value);
        if (image.empty()) return std::string(declaration);
        // One declaration becomes three, with no final semicolon because MapDeclarations puts the
        // separators back.
        return "background-image:url(\"" + image +
               "\");background-size:100% 100%;background-repeat:no-repeat";
    }
    return std::string(declaration);
}

// Declarations whose lengths are mapped already.
std::string MapDeclarations(std::string_view declarations) {
    std::string out;
    bool first = true;
    for (std::string_view declaration : SplitTopLevel(declarations, ';')) {
        if (!first) out += ';';
        first = false;
        out += MapDeclaration(declaration);
    }
    return out;
}

}  // namespace

std::string MapRcssDeclarations(std::string_view declarations) { return MapDeclarations(MapLengths(declarations)); }

std::string MapRcssToCss(std::string_view sheet) {
    // Blocks after a selector hold declarations; blocks after an at-rule prelude hold rules.
    const std::string lengths = MapLengths(sheet);
    const std::string_view source = lengths;
    std::string out;
    out.reserve(source.size());
    // Start of the text since the last block or statement ended; at a '{' it tells an at-rule from
    // a selector.
    size_t preludeStart = 0;
    for (size_t i = 0; i < source.size();) {
        const char c = source[i];
        if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            // A comment between rules is copied whole so that braces or semicolons in it don't
            // count as structure. An unclosed one runs to the end of the sheet.
            const size_t end = source.find("*/", i + 2);
            const size_t stop = end == std::string_view::npos ? source.size() : end + 2;
            out.append(source.substr(i, stop - i));
            i = stop;
            continue;
        }
        if (c == '{') {
            const bool atRule = Trim(source.substr(preludeStart, i - preludeStart)).starts_with("@");
            out += c;
            ++i;
            // Only the brace is consumed, so the rules inside "@media x { p { ... } }" are scanned
            // by this same loop, and "p" becomes the next prelude.
            if (atRule) {
                preludeStart = i;
                continue;
            }
            size_t end = i;
            char quote = 0;
            // A '}' inside a quoted string does not end the block. Without a closing brace, the
            // rest of the sheet is taken as declarations.
            while (end < source.size() && (quote || source[end] != '}')) {
                if (quote && source[end] == quote) quote = 0;
                else if (!quote && (source[end] == '"' || source[end] == '\'')) quote = source[end];
                ++end;
            }
            out += MapDeclarations(source.substr(i, end - i));
            i = end;
            if (i < source.size()) out += source[i++];
            preludeStart = i;
            continue;
        }
        // After the end of an at-rule's block, or after "@import ...;".
        if (c == '}' || c == ';') preludeStart = i + 1;
        out += c;
        ++i;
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
        if (source.compare(i, 4, "<!--") == 0) {
            const size_t end = source.find("-->", i + 4);
            const size_t stop = end == std::string_view::npos ? source.size() : end + 3;
            out.append(source.substr(i, stop - i));
            i = stop;
            continue;
        }
        size_t name = i + 1;
        const bool closing = name < source.size() && source[name] == '/';
        if (closing) ++name;
        // The character after the name is checked so that a longer name such as "rmlx" is not
        // renamed. Only "<rml" or "</rml" is replaced; the loop resumes right after it.
        if (StartsWithNoCase(source, name, "rml") && (name + 3 == source.size() || !IsNameChar(source[name + 3]))) {
            out += closing ? "</html" : "<html";
            i = name + 3;
            continue;
        }
        if (!closing && StartsWithNoCase(source, name, "style") &&
            (name + 5 < source.size() && !IsNameChar(source[name + 5]))) {
            // Copy the style block with its style sheet mapped, up to its closing tag.
            const size_t open = source.find('>', name);
            // Leaves i at the "<style", so the copy after the loop writes the unfinished tag out
            // unchanged.
            if (open == std::string_view::npos) break;
            size_t close = open + 1;
            while (close < source.size() && !(source[close] == '<' && StartsWithNoCase(source, close, "</style")))
                ++close;
            out.append(source.substr(i, open + 1 - i));
            out += MapRcssToCss(source.substr(open + 1, close - open - 1));
            // Resumes at the "</style" itself, or at the end of the source if there is none; the
            // closing tag is then copied like any other.
            i = close;
            continue;
        }
        // Closing tags, "<!DOCTYPE" and a lone '<' need no mapping. Just the '<' is copied here,
        // and what follows passes through as text.
        if (closing || name >= source.size() || !std::isalpha(static_cast<unsigned char>(source[name]))) {
            out += source[i++];
            continue;
        }
        // An element's tag: copy it with the declarations of a style attribute mapped.
        size_t j = name;
        while (j < source.size() && IsNameChar(source[j])) ++j;
        out.append(source.substr(i, j - i));
        while (j < source.size() && source[j] != '>') {
            // The whitespace requirement keeps "data-style" from matching; the '=' test below
            // rejects longer names such as "style-x".
            if (std::isspace(static_cast<unsigned char>(source[j])) && StartsWithNoCase(source, j + 1, "style")) {
                size_t k = j + 6;
                while (k < source.size() && std::isspace(static_cast<unsigned char>(source[k]))) ++k;
                if (k < source.size() && source[k] == '=') {
                    ++k;
                    while (k < source.size() && std::isspace(static_cast<unsigned char>(source[k]))) ++k;
                    if (k < source.size() && (source[k] == '"' || source[k] == '\'')) {
                        const size_t end = source.find(source[k], k + 1);
                        // An unclosed quote ends the tag scan with j still before the attribute.
                        // Nothing from j on has been written yet, so the outer loop copies it as
                        // text without loss or repetition.
                        if (end == std::string_view::npos) break;
                        out.append(source.substr(j, k + 1 - j));
                        out += MapRcssDeclarations(source.substr(k + 1, end - k - 1));
                        out += source[end];
                        j = end + 1;
                        continue;
                    }
                }
            }
            // Other quoted values are copied in one piece, so a '>' inside them does not end the
            // tag and a " style=" inside them is not taken for an attribute.
            if (source[j] == '"' || source[j] == '\'') {
                const size_t end = source.find(source[j], j + 1);
                if (end == std::string_view::npos) break;
                out.append(source.substr(j, end + 1 - j));
                j = end + 1;
                continue;
            }
            out += source[j++];
        }
        // j stands at the '>', at an unclosed quoted attribute or at the end of the source; the
        // outer loop goes on from there.
        i = j;
    }
    if (i < source.size()) out.append(source.substr(i));
    return out;
}

bool IsRcssType(std::string_view type) {
    // With the size fixed at nine, the prefix test becomes a full match that ignores case, so a
    // type with parameters after it is rejected.
    return type.size() == 9 && StartsWithNoCase(type, 0, "text/rcss");
}

}  // namespace ui
