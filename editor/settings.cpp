/*
 * Reads the JSON settings over a set of defaults, so the caller gets a filled Settings in each
 * case and learns of trouble only through the error text.
 */
#include "editor/settings.h"

#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

namespace editorSettings {

Settings Load(const std::filesystem::path& file, std::string& error) {
    Settings settings;
    error.clear();
    std::error_code existsError;
    // A failed check also counts as missing: the defaults come back with no error text.
    if (!std::filesystem::exists(file, existsError)) return settings;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "Cannot read editor settings " + file.string();
        return settings;
    }
    // With exceptions off, broken JSON gives a discarded value, which the object test below
    // rejects as well.
    const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
    if (!document.is_object()) {
        error = "Invalid editor settings " + file.string() + ": not a JSON object";
        return settings;
    }
    const auto server = document.find("assistantServer");
    if (server != document.end()) {
        if (server->is_string() && !server->get<std::string>().empty())
            settings.assistantServer = server->get<std::string>();
        else
            error = "Invalid editor settings " + file.string() + ": \"assistantServer\" must be a non-empty string";
    }
    return settings;
}

}  // namespace editorSettings
