// What a failed module build shows of its log: the first error lines and the log's path.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string_view>
#include <system_error>

#include "editor/actions/dialog_actions.h"
#include "editor/packaging/package_build.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kExcerptLines = 5;
constexpr size_t kLineLimit = 200;
constexpr size_t kLogReadLimit = 16 << 20;

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A compiler's or linker's error, or the first line of a CMake error block.
bool IsErrorLine(std::string_view line) {
    return line.find(": error: ") != std::string_view::npos || line.find(": fatal error: ") != std::string_view::npos ||
           line.find("undefined reference to ") != std::string_view::npos || StartsWith(line, "CMake Error");
}

// The line as the Build Message shows it: the project's folder cut from a leading path, tabs as
// spaces, bytes that are no text replaced, and at most kLineLimit bytes ending on a whole character.
std::string Shown(std::string line, const std::vector<std::string>& prefixes) {
    for (const std::string& prefix : prefixes) {
        if (StartsWith(line, prefix)) {
            line.erase(0, prefix.size());
            break;
        }
    }
    for (char& ch : line)
        if (ch == '\t') ch = ' ';
    line = dialogs::ShowableText(line);
    if (line.size() <= kLineLimit) return line;
    size_t cut = kLineLimit;
    while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    return line.substr(0, cut) + "…";
}

// The project folder as compilers print it (absolute, lexically normal) and as its real path,
// each followed by a separator.
std::vector<std::string> ProjectPrefixes(const fs::path& project) {
    std::vector<std::string> prefixes;
    std::error_code error;
    for (fs::path form : {fs::absolute(project, error).lexically_normal(), fs::weakly_canonical(project, error)}) {
        if (form.empty()) continue;
        std::string text = form.string();
        if (text.back() != '/') text += '/';
        if (text != "/") prefixes.push_back(text);
    }
    return prefixes;
}

}  // namespace

std::vector<std::string> guiPackageBuild::BuildLogExcerpt(const std::string& log, const fs::path& project) {
    const std::vector<std::string> prefixes = ProjectPrefixes(project);
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
    }

    std::vector<std::string> picked;
    for (size_t i = 0; i < lines.size() && picked.size() < kExcerptLines; ++i) {
        if (!IsErrorLine(lines[i])) continue;
        picked.push_back(Shown(lines[i], prefixes));
        // A CMake error's message follows on indented lines.
        if (!StartsWith(lines[i], "CMake Error")) continue;
        while (i + 1 < lines.size() && StartsWith(lines[i + 1], " ") && picked.size() < kExcerptLines) {
            const size_t text = lines[++i].find_first_not_of(' ');
            if (text != std::string::npos) picked.push_back(Shown(lines[i].substr(text), prefixes));
        }
    }
    if (!picked.empty()) return picked;

    // Nothing recognised: the last lines the tools wrote (not the command lines of the log).
    for (size_t i = lines.size(); i > 0 && picked.size() < kExcerptLines; --i) {
        const std::string& line = lines[i - 1];
        if (line.find_first_not_of(' ') == std::string::npos || StartsWith(line, "$ ")) continue;
        picked.insert(picked.begin(), Shown(line, prefixes));
    }
    return picked;
}

std::string guiPackageBuild::WithBuildLog(const std::string& sentence, const fs::path& log, const fs::path& project) {
    // The first errors stand near the start; a runaway log is read no further than this.
    std::error_code sizeError;
    const std::uintmax_t size = fs::file_size(log, sizeError);
    std::string text(sizeError ? 0 : static_cast<size_t>(std::min<std::uintmax_t>(size, kLogReadLimit)), '\0');
    std::ifstream in(log, std::ios::binary);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    std::string result = sentence;
    for (const std::string& line : BuildLogExcerpt(text, project)) result += "\n" + line;
    std::error_code error;
    const fs::path shown = fs::absolute(log, error).lexically_normal();
    return result + "\nПолный журнал сборки: " + dialogs::ShowableText((error ? log : shown).string());
}
