/*
 * Copies the font a level names into the package's Fonts folder and returns the path the packaged
 * level should store. The name is looked up first, then checked, and only then is anything created
 * or copied. A font that is missing or refused throws std::runtime_error, while an empty name
 * gives an empty result.
 */
#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <system_error>

#include "editor/packaging/file_tests.h"
#include "editor/packaging/package_build.h"

namespace fs = std::filesystem;

namespace {

using fileTests::IsRegularFile;

// TrueType and OpenType font files, by the extension of the file itself (links resolved).
bool IsFontFile(const fs::path& path) {
    // With a link "a.ttf" pointing to "notes.txt" the extension tested is ".txt", so the link is
    // refused.
    std::error_code error;
    const fs::path target = fs::weakly_canonical(path, error);
    std::string extension = (error ? path : target).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc";
}

}  // namespace

std::string guiPackageBuild::StageFontForPackage(const fs::path& project, const fs::path& package,
                                                 const std::string& font) {
    if (font.empty()) return "";
    const fs::path given(font);
    fs::path source;
    // A rooted path is taken as it is. A relative "ui.ttf" is tried as project/ui.ttf and then as
    // project/Fonts/ui.ttf.
    if (given.has_root_directory()) {
        source = given;
    } else if (IsRegularFile(project / given)) {
        source = project / given;
    } else if (IsRegularFile(project / "Fonts" / given)) {
        source = project / "Fonts" / given;
    }
    if (source.empty() || !IsRegularFile(source)) throw std::runtime_error("Не найден файл шрифта: " + font);
    // A level names its font; only the project's own files and font files elsewhere are copied.
    if (!PathIsInside(source, project) && !IsFontFile(source))
        throw std::runtime_error("Файл шрифта вне папки проекта не является шрифтом: " + font);

    fs::create_directories(package / "Fonts");
    const fs::path name = source.filename();
    fs::copy_file(source, package / "Fonts" / name, fs::copy_options::overwrite_existing);
    // Forward slashes on every platform, as in "Fonts/ui.ttf".
    return (fs::path("Fonts") / name).generic_string();
}
