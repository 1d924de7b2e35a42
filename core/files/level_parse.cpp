/*
 * Turns document text into level contents, with a quick attempt first where allowed and an exact
 * parse behind it, and owns the padded buffer such text can live in. Both passes feed an event
 * reader whose result goes to Convert.
 */
#include "core/files/level_parse.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

namespace levelParse {

saveLoad::LevelContents Read(std::string_view text, bool padded, levelEvents::Document document, const Start& start,
                             Pass pass, bool* fast) {
    // Cleared first so the flag is also set when a parse or conversion throws.
    if (fast) *fast = false;
    if (pass == Pass::Fast && padded) {
        levelEvents::Reader events(document);
        if (FastPass(text, events) && events.Complete()) {
            if (fast) *fast = true;
            return Convert(events.Level(), document, start);
        }
    }
    // A fresh reader is needed, since an abandoned fast pass may have left half-filled state in
    // the other one.
    levelEvents::Reader events(document);
    // Not strict: the parse ends with the first complete value, as stream extraction does.
    nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &events, nlohmann::json::input_format_t::json,
                              false);
    return Convert(events.Level(), document, start);
}

PaddedText::~PaddedText() { Release(); }

void PaddedText::Release() {
    delete[] data_;
    data_ = nullptr;
    size_ = 0;
}

// Left uninitialised but for the padding: the file's bytes fill it.
bool PaddedText::Allocate(size_t size) {
    Release();
    // Without this test the sum below could wrap round to a tiny allocation.
    if (size > SIZE_MAX - kPadding) return false;
    data_ = new (std::nothrow) char[size + kPadding];
    if (!data_) return false;
    std::memset(data_ + size, 0, kPadding);
    size_ = size;
    return true;
}

ReadResult PaddedText::Read(const std::filesystem::path& path, size_t limit, int* error) {
    RegularFile file;
    ReadResult result = file.Open(path, limit);
    int cause = 0;
    if (result == ReadResult::Ok) {
        if (Allocate(file.Size())) {
            result = file.Read(data_, size_);
        } else {
            result = ReadResult::ReadFailed;
            cause = ENOMEM;
        }
    }
    // ENOMEM takes precedence because the file itself opened without error.
    if (error) *error = cause ? cause : file.Error();
    if (result != ReadResult::Ok) Release();
    return result;
}

void PaddedText::Assign(std::string_view text) {
    // Allocate frees the old buffer first, so text must not point into this object's own data.
    if (!Allocate(text.size())) throw std::bad_alloc();
    std::memcpy(data_, text.data(), text.size());
}

}  // namespace levelParse
