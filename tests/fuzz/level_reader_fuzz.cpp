// Level documents: the reader never crashes, its streamed passes read what the parsed document
// converts to (or fail with its error), and whatever it reads is written and read back to the
// same text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/files/saveLoad.h"
#include "tests/core/files/level_document.h"
#include "tests/core/files/level_paths.h"

using json = nlohmann::json;

namespace {

// The level as the writer lays it out, without the fresh mesh ids; "" when it cannot be written.
std::string Written(const saveLoad::LevelContents& level) {
    json shapes = json::array();
    for (const shapeProp& s : level.shapes) {
        // JSON has no NaN or infinity, so such a level could not come back the same; the empty
        // string tells the caller to skip it.
        if (!saveLoad::nonFiniteRefusal(s).empty()) return "";
        json object = oracle::ShapeDocument(s);
        object.erase("meshId");
        shapes.push_back(std::move(object));
    }
    for (const materialProp& m : level.materials)
        if (!saveLoad::nonFiniteRefusal(m).empty()) return "";
    json document = {{"ABI", level.abi},         {"Objects", level.objects},
                     {"UIPath", level.uiPath},   {"fontPath", level.fontPath},
                     {"shadowMapSize", level.shadowMap}, {"shapes", std::move(shapes)},
                     {"sounds", level.sounds},   {"materials", saveLoad::materialsToJson(level.materials)}};
    return saveLoad::serialize(document);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const std::vector<materialProp> kept(1);
    static const std::vector<std::string> keptSounds{"kept.wav"};
    const levelParse::Start start =
        size % 2 ? levelParse::Start{1024, "", saveLoad::MissingLists::Keep, &kept, &keptSounds} : levelParse::Start{};
    const paths::Outcome oracle = paths::Oracle(text, paths::Document::Level, start);
    if (!(paths::Streamed(text, paths::Document::Level, start, levelParse::Pass::Exact) == oracle) ||
        !(paths::Streamed(text, paths::Document::Level, start, levelParse::Pass::Fast) == oracle))
        std::abort();

    saveLoad::LevelContents level;
    try {
        level = levelParse::Read(text, false, levelEvents::Document::Level, start);
    } catch (const json::exception&) {
        return 0;
    }
    const std::string first = Written(level);
    if (first.empty()) return 0;
    const saveLoad::LevelContents again = saveLoad::convertLevel(json::parse(first), 1024, "", saveLoad::MissingLists::Reset);
    if (Written(again) != first) std::abort();
    return 0;
}
