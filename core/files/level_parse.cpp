#include "core/files/level_parse.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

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

namespace {

// Below this a file is read into ordinary memory.
constexpr size_t kOwnMapping = size_t{4} << 20;

}  // namespace

PaddedText::~PaddedText() { Release(); }

void PaddedText::Release() {
    if (mapped_)
        ::munmap(data_, mapped_);
    else
        delete[] data_;
    data_ = nullptr;
    size_ = 0;
    mapped_ = 0;
}

bool PaddedText::Allocate(size_t size) {
    Release();
    if (size > SIZE_MAX - kPadding) return false;
    if (size >= kOwnMapping) {
        const size_t length = size + kPadding;
        void* memory = ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) return false;
        ::madvise(memory, length, MADV_HUGEPAGE);  // advice only; fresh pages are zero
        data_ = static_cast<char*>(memory);
        mapped_ = length;
    } else {
        data_ = new (std::nothrow) char[size + kPadding];
        if (!data_) return false;
        std::memset(data_ + size, 0, kPadding);
    }
    size_ = size;
    return true;
}

ReadResult PaddedText::Read(const std::filesystem::path& path, int* error) {
    RegularFile file;
    ReadResult result = file.Open(path);
    int cause = 0;
    if (result == ReadResult::Ok) {
        if (Allocate(file.Size())) {
            result = file.Read(data_, size_);
        } else {
            result = ReadResult::ReadFailed;
            cause = ENOMEM;
        }
    }
    if (error) *error = cause ? cause : file.Error();
    if (result != ReadResult::Ok) Release();
    return result;
}

void PaddedText::Assign(std::string_view text) {
    if (!Allocate(text.size())) throw std::bad_alloc();
    std::memcpy(data_, text.data(), text.size());
}

}  // namespace levelParse
