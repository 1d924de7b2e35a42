// The project folder, the project settings file, the level creator and the object-init file.
#include <cstring>
#include <iostream>
#include <sstream>
#include <system_error>

#include "core/files/file_read.h"
#include "core/files/file_replace.h"
#include "core/files/json_values.h"
#include "core/files/level_parse.h"
#include "core/files/saveLoad.h"

using json = nlohmann::json;
namespace fs = std::filesystem;

// The operations here that report through message and failed clear both first, so a caller has to
// read the outcome before making the next such call on this shared object.
saveLoad sl;

namespace {

constexpr const char* kSettingsCreate = "Project Settings Create";
constexpr const char* kSettingsRead = "Project Settings Read";
constexpr const char* kLevelCreation = "Level Creation";
constexpr const char* kNoProject = "Project name must not be empty";
// Far above what imports reach; keeps a hostile file from sizing the shape-type list.
constexpr int32_t kMaxTemplateType = 1 << 20;

// The file takes its name from the last component of the project path: "games/Demo" with "PS.json"
// gives games/Demo/DemoPS.json. Writers and readers both come through here, so a changed rule
// would leave existing project files unfound.
fs::path ProjectFile(const std::string& project, const char* suffix) {
    const fs::path folder(project);
    return folder / (folder.filename().string() + suffix);
}

// The texture the Default material names: 2 x 2 opaque white pixels as PNG.
constexpr unsigned char kDefaultTexturePng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00,
    0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x01, 0x03, 0x00, 0x00, 0x00, 0x48, 0x78, 0x9f, 0x67, 0x00,
    0x00, 0x00, 0x03, 0x50, 0x4c, 0x54, 0x45, 0xff, 0xff, 0xff, 0xa7, 0xc4, 0x1b, 0xc8, 0x00, 0x00, 0x00,
    0x0c, 0x49, 0x44, 0x41, 0x54, 0x08, 0x99, 0x63, 0x60, 0x60, 0x60, 0x00, 0x00, 0x00, 0x04, 0x00, 0x01,
    0xa3, 0x0a, 0x15, 0xe3, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// Gives a project the Default material's texture unless something already has its name.
void WriteDefaultTexture(const std::string& project) {
    const fs::path path = fs::path(project) / saveLoad::defaultMaterial().TexPath;
    std::error_code ec;
    // symlink_status looks at a link itself, not at its target, so even a dangling link counts as
    // present and is left alone. Any error other than a missing path also gives a type different
    // from not_found, and nothing is written.
    if (fs::symlink_status(path, ec).type() != fs::file_type::not_found) return;
    const std::string_view png(reinterpret_cast<const char*>(kDefaultTexturePng), sizeof kDefaultTexturePng);
    int error = 0;
    // A failure only goes to the error stream. The level file has been written by this time, and
    // createLevelFile still returns "".
    if (ReplaceFileContent(path, png, &error) != ReplaceResult::Ok)
        std::cerr << "Can't write the default material texture " << path.string() << ": " << std::strerror(error)
                  << std::endl;
}

}  // namespace

// create_directories also makes the missing parents, the project folder among them, and accepts
// folders that already exist, so repeated calls are harmless. When it can't create one it throws
// filesystem_error, which callers that report a status have to catch.
void saveLoad::DirectoriesChecker(const std::string& project) {
    for (const char* folder : {"Levels", "Textures", "Code", "Fonts"}) fs::create_directories(fs::path(project) / folder);
}

fs::path saveLoad::projectSettingsPath(const std::string& project) { return ProjectFile(project, "PS.json"); }

fs::path saveLoad::objectInitPath(const std::string& project) { return ProjectFile(project, "OInit.json"); }

std::string saveLoad::createProjectSettings(const std::string& project, const std::string& level,
                                           std::string& reason) {
    reason.clear();
    std::string text;
    try {
        // The text is built before the file is touched: a level name that is not valid UTF-8
        // throws here and leaves the present settings file as it was. In that case reason stays
        // empty, since no system error is involved.
        text = serialize(json{{"OLevel", level}});
    } catch (const json::exception& e) {
        return e.what();
    }
    int error = 0;
    const ReplaceResult result = ReplaceFileContent(projectSettingsPath(project), text, &error);
    if (result == ReplaceResult::Ok) return "";
    reason = std::strerror(error);
    // A failed rename is reported with the opening message too; only WriteFailed has its own text.
    return result == ReplaceResult::WriteFailed ? "Can't write project settings file"
                                                : "Can't open project settings file";
}

// The box shows just the returned message; the system's text in reason is dropped.
void saveLoad::PSCreator(const std::string& project, ErrorHandler, const std::string& level) {
    std::string reason;
    const std::string error = createProjectSettings(project, level, reason);
    if (!error.empty()) ErrorHandler::ShowFatalError(kSettingsCreate, error);
}

bool saveLoad::parseProjectSettings(std::istream& in, std::string& level, std::string& error) {
    json settings;
    try {
        in >> settings;
    } catch (const json::exception& e) {
        error = e.what();
        return false;
    }
    // found equals end() both when the document is not an object and when the key is missing, so
    // one test covers both and is_string() is never called on end(). The texts [1], {} and
    // {"OLevel": 5} all give the same error, and level is assigned only after these checks.
    auto found = settings.is_object() ? settings.find("OLevel") : settings.end();
    if (found == settings.end() || !found->is_string()) {
        error = "Project settings file is corrupted";
        return false;
    }
    level = found->get<std::string>();
    return true;
}

std::string saveLoad::PSLReader(const std::string& project, ErrorHandler) {
    const fs::path path = projectSettingsPath(project);
    std::string text;
    int cause = 0;
    const ReadResult read = ReadRegularFile(path, text, fileLimits::kSettings, &cause);
    // An open failure sends the path and the system's cause to the error stream and keeps the box
    // short; the other read failures put both in the box itself.
    if (read == ReadResult::OpenFailed) {
        std::cerr << "Can't open project settings file " << path.string() << ": " << std::strerror(cause) << std::endl;
        ErrorHandler::ShowFatalError(kSettingsRead, "Can't open project settings");
    }
    if (read != ReadResult::Ok)
        ErrorHandler::ShowFatalError(kSettingsRead,
                                     "Can't read project settings: " + ReadFailureText(read, cause) + ": " + path.string());
    std::istringstream in(std::move(text));
    std::string level, error;
    if (!parseProjectSettings(in, level, error)) ErrorHandler::ShowFatalError(kSettingsRead, error);
    return level;
}

// Callers should go by the returned text, not by failed: an empty name or a folder error sets the
// status as well, but a failed write returns its text with reason filled and leaves failed false.
std::string saveLoad::createLevelFile(const std::string& project, const std::string& level, std::string& reason) {
    clearStatus();
    reason.clear();
    if (project.empty() || level.empty()) {
        fail("Project name and level name must not be empty");
        return message;
    }
    try {
        DirectoriesChecker(project);
    } catch (const fs::filesystem_error& e) {
        fail(e.what());
        return message;
    }
    // Each inner pair starts with a string, so the library builds an object, not an array of
    // arrays. The shadow map size of 1024 equals the default in LevelContents.
    const json empty = {{"ABI", ""}, {"shadowMapSize", 1024}, {"shapes", json::array()}, {"version", 0}};
    int error = 0;
    // An existing level of the same name is replaced by the empty one, so a caller that wants to
    // keep it has to check beforehand.
    const ReplaceResult result = ReplaceFileContent(fs::path(project) / "Levels" / (level + ".json"), serialize(empty),
                                                    &error);
    if (result != ReplaceResult::Ok) {
        reason = std::strerror(error);
        return result == ReplaceResult::WriteFailed ? "Can't write level file" : "Can't create level file";
    }
    WriteDefaultTexture(project);
    return "";
}

void saveLoad::LCreator(const std::string& project, ErrorHandler, const std::string& level) {
    std::string reason;
    const std::string error = createLevelFile(project, level, reason);
    if (!error.empty()) ErrorHandler::ShowFatalError(kLevelCreation, error);
}

void saveLoad::saveOInit(const std::vector<shapeProp>& shapes, const std::vector<materialProp>& materials,
                         const std::vector<std::string>& sounds, const std::string& project) {
    clearStatus();
    if (project.empty()) {
        fail(kNoProject);
        return;
    }
    try {
        DirectoriesChecker(project);
        // Shapes and then materials are checked before the file is opened, because JSON has no
        // form for NaN or infinity. The first refusal ends the save with the old file intact.
        for (const shapeProp& s : shapes) {
            if (std::string refusal = nonFiniteRefusal(s); !refusal.empty()) {
                fail(std::move(refusal));
                return;
            }
        }
        if (std::string refusal = nonFiniteRefusal(materials); !refusal.empty()) {
            fail(std::move(refusal));
            return;
        }
        const fs::path path = objectInitPath(project);
        // The text is handed over in pieces as it is made, so a large project is never held as one
        // string. A string that is not valid UTF-8 raises the library's error from inside this
        // callback, partway through the write, and the json handler below turns it into the
        // message.
        const auto write = [&](const FilePieces& pieces) { objectInitText(shapes, materials, sounds, pieces); };
        switch (ReplaceFileContent(path, write)) {
            case ReplaceResult::Ok: break;
            case ReplaceResult::OpenFailed:
            case ReplaceResult::RenameFailed:
                fail("Failed to open Object Init file for writing: " + path.string());
                break;
            case ReplaceResult::WriteFailed: fail("Failed to write Object Init file: " + path.string()); break;
        }
    } catch (const fs::filesystem_error& e) {
        fail(e.what());
    } catch (const json::exception& e) {
        fail(std::string("Failed to serialize Object Init file: ") + e.what());
    }
}

void saveLoad::loadOInit(std::vector<shapeProp>& shapes, std::vector<materialProp>& materials,
                         std::vector<std::string>& sounds, const std::string& project) {
    clearStatus();
    if (project.empty()) {
        fail(kNoProject);
        return;
    }
    const fs::path path = objectInitPath(project);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    // This test has to precede the one on ec: a missing file may set ec as well and would then be
    // reported as a failure. The three lists keep their contents and failed stays false.
    if (status.type() == fs::file_type::not_found) return;  // a project without the file is valid
    if (ec) {
        fail("Failed to check Object Init file: " + ec.message());
        return;
    }
    levelParse::PaddedText text;
    int cause = 0;
    const ReadResult read = text.Read(path, fileLimits::kProjectFile, &cause);
    if (read == ReadResult::OpenFailed) {
        fail("Failed to open Object Init file: " + path.string());
        return;
    }
    if (read != ReadResult::Ok) {
        fail("Invalid Object Init file: " + ReadFailureText(read, cause) + ": " + path.string());
        return;
    }
    try {
        // Inside this block read names the converted contents and hides the ReadResult above.
        // Everything is gathered in this local object, so an exception leaves the caller's lists
        // unchanged.
        LevelContents read = levelParse::Read(text.View(), true, levelEvents::Document::ObjectInit, {});
        std::vector<shapeProp>& readShapes = read.shapes;
        // Imported templates keep their types: the next import must get a type none of them has.
        for (const shapeProp& s : readShapes)
            if (s.type > kMaxTemplateType) jsonValue::ThrowOutOfRange("Shape type is outside the supported range");
        // A separate pass, begun only when every type has passed the range check, so a file with
        // one bad type registers none of its others. A type of 1048576 still passes and 1048577 is
        // refused. Types up to kSkybox are not registered.
        for (const shapeProp& s : readShapes)
            if (s.type > kSkybox) type.Cover(static_cast<size_t>(s.type), s.name);
        // The outputs are replaced last, after the steps that can throw.
        shapes = std::move(readShapes);
        materials = std::move(read.materials);
        sounds = std::move(read.sounds);
    } catch (const json::exception& e) {
        fail(std::string("Invalid Object Init file: ") + e.what());
    }
}

void saveLoad::readOInitDocument(json& document, std::vector<shapeProp>& shapes, std::vector<materialProp>& materials,
                                 std::vector<std::string>& sounds) {
    // Older files name the lists with capitals; the old members are ignored afterwards,
    // so they are moved rather than copied.
    if (document.is_object()) {
        for (const auto& [older, current] : {std::pair{"VShapes", "shapes"}, std::pair{"Materials", "materials"},
                                             std::pair{"Sounds", "sounds"}}) {
            // The current name wins when a document has both. The insertion of the new member
            // leaves it valid because json keeps its objects in a std::map by default; a container
            // that relocates its elements would break the move.
            auto it = document.find(older);
            if (it != document.end() && !document.contains(current)) document[current] = std::move(*it);
        }
    }
    // FileLoader with lists by reference fills in the Default material when "materials" is
    // missing, so an empty list is supplied to mark it as present. For a document that is an array
    // or a plain value, operator[] with a string key throws here.
    if (!document.contains("materials")) document["materials"] = json::array();
    if (!document.contains("sounds")) document["sounds"] = json::array();
    // These locals only satisfy FileLoader's signature; what it puts in them is discarded.
    std::string abi, uiPath, fontPath;
    int32_t shadowMap = 1024;
    std::vector<int32_t> objects;
    FileLoader(document, shapes, abi, shadowMap, objects, uiPath, materials, sounds, fontPath);
}
