// The level reader's paths side by side: the parsed document converted by convertLevel (the
// oracle: stream extraction, then the element readers on the document), and the streamed reader
// with its exact pass alone and with its fast first pass. Each outcome is one text: every output
// field in a fixed form, or the error's id and text, with the number of mesh ids drawn.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/files/level_parse.h"
#include "core/files/saveLoad.h"
#include "tests/core/files/level_document.h"

namespace paths {

using json = nlohmann::json;
using levelEvents::Document;

struct Outcome {
    std::string text;  // the outputs, or "error <id>: <what>"
    uint64_t idsDrawn = 0;
    bool fast = false;  // the fast pass read it

    bool operator==(const Outcome& other) const { return text == other.text && idsDrawn == other.idsDrawn; }
};

// Every field of a shape, the run-time ones included; mesh ids as the index of the first shape
// holding the same id, so that two readings compare by which shapes share an id.
inline json ShapeFields(const shapeProp& s, uint64_t sharedId) {
    json o = oracle::ShapeDocument(s);
    o["meshId"] = sharedId;
    o["restitution"] = s.restitution;
    o["runtime"] = {s.acceleration.x, s.velocity.y,    s.angularVelocity.z, s.activeAnimation,
                    s.animationTime,  s.animationSpeed, s.animationPlaying,  s.animationLoop,
                    s.outlineEnabled, s.outlineOpacity, s.outlineWidth,      s.worldMatrices.size(),
                    s.jointMatrices.size()};
    return o;
}

inline std::string Describe(const saveLoad::LevelContents& level, Document document) {
    json shapes = json::array();
    std::unordered_map<uint64_t, uint64_t> first;
    for (size_t i = 0; i < level.shapes.size(); ++i) {
        const uint64_t shared = first.emplace(level.shapes[i].meshId, i).first->second;
        shapes.push_back(ShapeFields(level.shapes[i], shared));
    }
    json out = {{"shapes", shapes},
                {"materials", saveLoad::materialsToJson(level.materials)},
                {"sounds", level.sounds}};
    if (document == Document::Level) {
        out["abi"] = level.abi;
        out["shadowMap"] = level.shadowMap;
        out["objects"] = level.objects;
        out["uiPath"] = level.uiPath;
        out["fontPath"] = level.fontPath;
    }
    return out.dump(1);
}

template <typename Read>
Outcome Run(Document document, Read read) {
    Outcome outcome;
    const uint64_t before = shapeProp::nextMeshId.load();
    try {
        outcome.text = Describe(read(outcome.fast), document);
    } catch (const json::exception& e) {
        outcome.text = "error " + std::to_string(e.id) + ": " + e.what();
    }
    outcome.idsDrawn = shapeProp::nextMeshId.load() - before;
    return outcome;
}

// Stream extraction and the document converter, as the readers worked before they streamed.
inline Outcome Oracle(const std::string& text, Document document, const levelParse::Start& start) {
    return Run(document, [&](bool&) {
        json parsed;
        std::istringstream in(text);
        in >> parsed;
        if (document == Document::Level)
            return saveLoad::convertLevel(parsed, start.shadowMap, start.uiPath, start.missing, start.keptMaterials,
                                          start.keptSounds);
        saveLoad io;
        saveLoad::LevelContents contents;
        io.readOInitDocument(parsed, contents.shapes, contents.materials, contents.sounds);
        return contents;
    });
}

inline Outcome Streamed(const std::string& text, Document document, const levelParse::Start& start,
                        levelParse::Pass pass) {
    levelParse::PaddedText padded;
    padded.Assign(text);
    return Run(document, [&](bool& fast) {
        return levelParse::Read(padded.View(), true, document, start, pass, &fast);
    });
}

}  // namespace paths
