#include "core/files/level_parse.h"

namespace levelParse {

saveLoad::LevelContents Read(std::string_view text, bool padded, levelEvents::Document document, const Start& start,
                             Pass pass, bool* fast) {
    if (fast) *fast = false;
    if (pass == Pass::Fast && padded) {
        levelEvents::Reader events(document);
        if (FastPass(text, events) && events.Complete()) {
            if (fast) *fast = true;
            return Convert(events.Level(), document, start);
        }
    }
    levelEvents::Reader events(document);
    // Not strict: the parse ends with the first complete value, as stream extraction does.
    nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &events, nlohmann::json::input_format_t::json,
                              false);
    return Convert(events.Level(), document, start);
}

ReadResult ReadFile(const std::filesystem::path& path, std::string& buffer, int* error) {
    return ReadRegularFile(path, buffer, error, kPadding);
}

}  // namespace levelParse
