/*
 * Reads the assistant's server and port from a JSON file over the defaults in Settings. Load
 * returns the defaults when the file cannot be read or is not an object; otherwise ReadText checks
 * each key on its own, so a bad value leaves its default and does not block the other key.
 */
#include "editor/settings.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "core/files/file_read.h"

namespace editorSettings {

namespace {

// The key's text into value when the document has it as a non-empty string, or (with numbers) as a
// port number; otherwise value stays and the first complaint goes to error.
void ReadText(const nlohmann::json& document, const char* key, bool numbers, std::string& value,
              const std::filesystem::path& file, std::string& error) {
    const auto found = document.find(key);
    if (found == document.end()) return;
    // A string is kept as written. For the port a bare number 8080 becomes the text "8080", while
    // 0, 70000 and -1 are refused.
    if (found->is_string() && !found->get<std::string>().empty()) {
        value = found->get<std::string>();
    } else if (numbers && found->is_number_unsigned() && found->get<unsigned long long>() >= 1 &&
               found->get<unsigned long long>() <= 65535) {
        value = std::to_string(found->get<unsigned long long>());
    } else if (error.empty()) {
        error = "Invalid editor settings " + file.string() + ": \"" + key + "\" must be a non-empty string" +
                (numbers ? " or a port number" : "");
    }
}

}  // namespace

Settings Load(const std::filesystem::path& file, std::string& error) {
    Settings settings;
    error.clear();
    std::error_code existsError;
    // A missing file is no error: the defaults come back with error empty.
    if (!std::filesystem::exists(file, existsError)) return settings;
    std::string text;
    int readError = 0;
    const ReadResult read = ReadRegularFile(file, text, fileLimits::kSettings, &readError);
    if (read != ReadResult::Ok) {
        error = "Cannot read editor settings " + file.string() + ": " + ReadFailureText(read, readError);
        return settings;
    }
    // With exceptions off, malformed text yields a discarded value, which is not an object and so
    // takes the branch below.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object()) {
        error = "Invalid editor settings " + file.string() + ": not a JSON object";
        return settings;
    }
    ReadText(document, "assistantServer", false, settings.assistantServer, file, error);
    ReadText(document, "assistantPort", true, settings.assistantPort, file, error);
    return settings;
}

}  // namespace editorSettings
