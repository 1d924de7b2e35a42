// Reading files that must be regular files. A folder, FIFO or device is refused without
// blocking, and every failure of opening or reading is a result, never an exception.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

enum class ReadResult {
    Ok,
    OpenFailed,  // missing, no permission, ...
    NotRegular,  // a folder, FIFO, socket or device
    ReadFailed,  // the read itself failed, or the file changed its size while read
};

// An open regular file; closed when destroyed.
class RegularFile {
public:
    RegularFile() = default;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    ReadResult Open(const std::filesystem::path& path);
    size_t Size() const { return size_; }
    // Reads exactly n bytes from the current position.
    ReadResult Read(char* out, size_t n);
    // errno of the last failure, 0 for NotRegular.
    int Error() const { return error_; }

private:
    int fd_ = -1;
    size_t size_ = 0;
    int error_ = 0;
};

// The whole file as text; out is replaced only on success.
ReadResult ReadRegularFile(const std::filesystem::path& path, std::string& out, int* error = nullptr);

// "not a regular file" or the error's own text.
std::string ReadFailureText(ReadResult result, int error);
