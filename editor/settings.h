// The editor's installation settings, read from a JSON file in the working directory or the resource root.
#pragma once

#include <filesystem>
#include <string>

namespace editorSettings {

// File name of the settings in the installation folder.
inline constexpr const char* kFileName = "KX_Editor.json";

struct Settings {
    std::string assistantServer = "127.0.0.1";  // host name or IP address; key "assistantServer"
    std::string assistantPort = "2001";         // port number or service name; key "assistantPort"
};

// The settings in file; a missing file gives the defaults. A file that cannot be read or holds
// no JSON object, or a key of the wrong type, keeps the defaults for what it lacks and sets error.
Settings Load(const std::filesystem::path& file, std::string& error);

}  // namespace editorSettings
