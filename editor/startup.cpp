#include "editor/startup.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/files/saveLoad.h"
#include "core/system/error_handler.h"
#include "core/scene/shapes.h"

namespace editorStartup {

Mode ParseMode(int argc, char** argv) {
    if (argc < 3 || !argv[2]) return Mode::Invalid;
    if (std::strcmp(argv[2], "Open") == 0) return Mode::Open;
    if (std::strcmp(argv[2], "New") == 0) return Mode::New;
    return Mode::Invalid;
}

std::string ProjectFolder(const std::string& argument) {
    namespace fs = std::filesystem;
    if (argument.empty()) return argument;
    const auto named = [](const fs::path& p) {
        const fs::path name = p.filename();
        return !name.empty() && name != "." && name != "..";
    };
    fs::path folder = fs::path(argument).lexically_normal();
    if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
    if (!named(folder)) {
        std::error_code error;
        const fs::path absolute = fs::absolute(folder, error);
        if (!error) folder = absolute.lexically_normal();
        if (!folder.has_filename() && folder.has_relative_path()) folder = folder.parent_path();
    }
    return folder.string();
}

namespace {

// The project cannot be opened: the line on standard error and in a box, so that a user who
// started the editor from a desktop sees it too; the exit status the caller ends with.
int Refuse(const char* title, const std::string& line) {
    std::fprintf(stderr, "%s\n", line.c_str());
    ErrorHandler::ShowErrorBox(title, line);
    return -1;
}

}  // namespace

int OpenProject(const std::string& project, std::vector<shapeProp>& scene, std::vector<materialProp>& materials,
                std::vector<std::string>& soundFiles) {
    windowState::PName = project;
    sl.loadOInit(Shapes::VShapes, materials, soundFiles, project);
    if (sl.failed) return Refuse("Project Load Error", "Failed to load project resources: " + sl.message);
    windowState::LName = sl.PSLReader(project, ErrorHandler());
    if (windowState::LName.empty())
        return Refuse("Level Load Error", "Failed to load level: the project settings name no start level: " +
                                              saveLoad::projectSettingsPath(project).string());
    sl.loadLevel(scene, project, windowState::LName, windowState::ABI, windowState::shadowMap, windowState::Objects,
                 windowState::UIPath, windowState::fontPath, materials, soundFiles);
    if (sl.failed) return Refuse("Level Load Error", "Failed to load level: " + sl.message);
    return 0;
}

void NewProject(const std::string& project, std::vector<shapeProp>& scene, std::vector<materialProp>& materials,
                std::vector<std::string>& soundFiles) {
    windowState::PName = project;
    windowState::LName.clear();
    // assign replaces whatever counters an earlier project left, in length as well as value.
    windowState::Objects.assign(9, 0);
    scene.clear();
    soundFiles.clear();
    materialProp fallback;
    fallback.name = "Default";
    fallback.color = {1, 0.49f, 0.31f};
    fallback.roughness = 0.5f;
    materials = {fallback};
    Shapes::VShapes.clear();
    // The templates follow the order of the type constants, so at this point a template's index is
    // its type minus kCube.
    for (int type = kCube; type <= kPyramid; ++type) {
        shapeProp shape;
        shape.type = type;
        Shapes::CreateMesh(shape, 0);
        Shapes::VShapes.push_back(std::move(shape));
    }
}

}  // namespace editorStartup
