// Reading and saving the edited file. A save goes to a temporary file beside the target
// that replaces it by rename, so a failed save leaves the old content whole.
#pragma once

#include <cstddef>
#include <string>

namespace SourceFile {

// Files above this size are not opened: the text field cannot edit them usefully.
constexpr size_t kMaxBytes = 16u * 1024u * 1024u;

struct ReadResult {
    enum class Status { Read, CannotOpen, TooLarge };
    Status status = Status::CannotOpen;
    std::string bytes;  // the whole content when Read
    std::string error;  // the reason otherwise
};

// Reads the whole file, refusing more than maxBytes (checked while reading, so endless
// devices and growing files are refused too).
ReadResult Read(const std::string& path, size_t maxBytes = kMaxBytes);

struct SaveResult {
    enum class Status { Saved, CannotOpen, WriteFailed };
    Status status = Status::CannotOpen;
    std::string error;  // the reason when not saved
};

// Replaces the file's content by bytes. CannotOpen: the file cannot be written at all
// (empty path, missing folder, no permission, a directory). WriteFailed: writing, flushing
// or the final rename failed; the old content is untouched and no temporary file is left.
// A symbolic link keeps pointing at its target, whose permissions are kept.
SaveResult Save(const std::string& path, const std::string& bytes);

}  // namespace SourceFile
