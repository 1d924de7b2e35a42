// Level and object-init texts read into their contents without building the document: a fast
// first pass (simdjson) when the text has room after it, and on any error or doubt of that pass
// the exact one (nlohmann's SAX parser, whose lexer and messages the files have always had).
// Both feed the same events into levelEvents::Reader; the converter then runs the element
// readers in their order. Text after the first complete JSON value is not examined.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/files/file_read.h"
#include "core/files/level_events.h"
#include "core/files/saveLoad.h"

namespace levelParse {

// Bytes the fast pass may read past the end of the text; they must be there (any value).
constexpr size_t kPadding = 64;

enum class Pass {
    Fast,   // the fast pass, falling back to the exact one
    Exact,  // the exact pass alone
};

// Where the outputs start and which lists a document without "materials" or "sounds" keeps.
struct Start {
    int32_t shadowMap = 1024;
    std::string uiPath;
    saveLoad::MissingLists missing = saveLoad::MissingLists::Reset;
    const std::vector<materialProp>* keptMaterials = nullptr;
    const std::vector<std::string>* keptSounds = nullptr;
};

// Reads a document; throws the JSON library's exceptions, as converting the parsed document
// would. padded: kPadding readable bytes follow the text. fast, when given, tells whether the
// fast pass read it.
saveLoad::LevelContents Read(std::string_view text, bool padded, levelEvents::Document document, const Start& start,
                             Pass pass = Pass::Fast, bool* fast = nullptr);

// A file's bytes followed by kPadding zero bytes, as Read wants them, in memory that is not
// cleared first.
class PaddedText {
public:
    PaddedText() = default;
    PaddedText(const PaddedText&) = delete;
    PaddedText& operator=(const PaddedText&) = delete;
    ~PaddedText();

    // Reads a regular file; error receives the errno of a failure.
    ReadResult Read(const std::filesystem::path& path, size_t limit, int* error);
    // Takes a text that is already in memory.
    void Assign(std::string_view text);
    std::string_view View() const { return std::string_view(data_, size_); }

private:
    bool Allocate(size_t size);
    void Release();

    char* data_ = nullptr;
    size_t size_ = 0;
};

// The fast pass: false, with events left unusable, when simdjson refuses the text.
bool FastPass(std::string_view text, levelEvents::Reader& events);

// The converter's steps on what the events gave (in core/files/level_reader.cpp).
saveLoad::LevelContents Convert(levelEvents::StreamedLevel& level, levelEvents::Document document,
                                const Start& start);

}  // namespace levelParse
