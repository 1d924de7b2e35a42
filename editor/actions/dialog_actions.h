// What the editor's menus and dialogs do, apart from drawing them: names checked, files copied,
// templates imported, programs started and the assistant asked. No panel state is read here.
#pragma once

#include <openssl/ssl.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/scene/scene.h"

namespace widgets {
class FileBrowser;
}

namespace dialogs {

// A label that fits maxWidth as measured by width: the text itself, "...", or the longest
// prefix followed by "..." that fits.
std::string TruncateText(const std::string& text, float maxWidth, const std::function<float(const std::string&)>& width);

// --- Class-name popup --------------------------------------------------------------------
// Why name + extension cannot be the file name of a new source, or "" when it can: it must
// be one non-empty file name (no '/', not "." or "..", no control characters) that fits the
// file system. Spaces and any other characters are kept as typed.
std::string ClassNameRefusal(const std::string& name, const std::string& extension);
// project/Code/<name><extension>.
std::string ClassSourcePath(const std::string& project, const std::string& name, const std::string& extension);

// Starts argv[0] (a path, or a name looked up on PATH) with these arguments in a new session,
// without a shell and without waiting for it. False with error when it could not be started.
bool StartDetached(const std::vector<std::string>& argv, std::string& error);

// --- Material editor ----------------------------------------------------------------------
// The material that "Create" stores: an empty name becomes "Material " and count + 1.
materialProp MaterialFromFields(const std::string& name, const float color[3], const std::string& texture,
                                float roughness, float metallic, float emission, float transparency,
                                size_t materialCount);
// The edited-material index once the material being edited was deleted.
constexpr int kEditedMaterialGone = -2;
// Appends the material (edited -1) or replaces the one at edited. Nothing is stored for a
// material that is gone or an index past the list: the result is then empty.
std::optional<size_t> StoreMaterial(std::vector<materialProp>& materials, int edited, materialProp material);
// Keeps the edited index on the same material when the one at deleted is removed; the
// edited material itself becomes kEditedMaterialGone.
int EditedAfterDelete(int edited, size_t deleted);
// Copies a chosen texture into project/Textures/Materials as <file name of materialName or
// "Material">_<materialCount><extension> and sets texture to its project-relative path with
// forward slashes. Without a project the chosen path is kept as it is. File-system failures
// set error and return false.
bool CopyMaterialTexture(const std::string& project, const std::string& materialName, size_t materialCount,
                         const std::filesystem::path& chosen, std::string& texture, std::string& error);

// --- Content window -----------------------------------------------------------------------
// Imports a mesh file as a new template named after the file's stem; with materials its other
// faces get material 0. False, leaving the templates as they were, when the import fails.
bool ImportTemplate(const std::string& path, const std::vector<materialProp>& materials,
                    std::vector<shapeProp>& templates);
// Removes the template at index and every scene shape of its type.
void DeleteTemplate(size_t index, std::vector<shapeProp>& templates, std::vector<shapeProp>& scene);

// --- Start menu ---------------------------------------------------------------------------
// Before the package-folder browser opens: with a project, "Build" beside the project folder
// is created and the browser starts there; a failure sets message. The browser is opened in
// every case.
void PrepareBuildBrowser(const std::string& project, widgets::FileBrowser& browser, std::string& message);

// --- Level Creator ------------------------------------------------------------------------
// Why a typed level name cannot be created in project, or "" when it can: it must be a usable
// level file name and no level of that name may exist already.
std::string LevelNameRefusal(const std::string& project, const std::string& level);

// --- Assistant ----------------------------------------------------------------------------
struct AssistantReply {
    bool sent = false;  // the whole question was written
    std::string text;   // the reply as received (may be empty when none came)
};
// Writes the question and reads the reply: the first bytes wait for the connection's
// time-out, more are taken while they keep arriving. Never blocks longer than a few time-outs.
AssistantReply AskAssistant(SSL* ssl, const std::string& question);
// Bytes made safe to show as text: invalid UTF-8 and control characters other than newline and
// tab become U+FFFD, carriage returns are dropped.
std::string ShowableText(const std::string& bytes);

}  // namespace dialogs
