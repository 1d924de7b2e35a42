// Reading files that must be regular files. A folder, FIFO or device is refused without
// blocking, a file above the caller's size limit is refused before anything is read, and every
// failure of opening or reading is a result, never an exception. Every reader of a file that a
// project names opens it here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

enum class ReadResult {
    Ok,
    OpenFailed,  // missing, no permission, ...
    NotRegular,  // a folder, FIFO, socket or device
    ReadFailed,  // the read itself failed, or the file changed its size while read
    TooLarge,    // larger than the reader's limit
};

// The largest file each kind of reader takes, in bytes.
namespace fileLimits {
inline constexpr size_t kNone = SIZE_MAX;                  // no limit
inline constexpr size_t kProjectFile = size_t(512) << 20;  // level and object-init files
inline constexpr size_t kSettings = size_t(1) << 20;       // project settings and editor settings files
inline constexpr size_t kFont = size_t(64) << 20;          // TrueType and OpenType fonts
inline constexpr size_t kDocument = size_t(1) << 20;       // game UI documents
inline constexpr size_t kStyleSheet = size_t(1) << 20;     // game UI style sheets, each
inline constexpr size_t kTexture = size_t(512) << 20;      // texture files of every format
inline constexpr size_t kSound = size_t(512) << 20;        // sound files
inline constexpr size_t kShaderSource = size_t(4) << 20;   // shader sources and their includes
inline constexpr size_t kModule = size_t(1) << 30;         // user modules (only their headers are read)
}  // namespace fileLimits

// An open regular file; closed when destroyed.
class RegularFile {
public:
    RegularFile() = default;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;
    ~RegularFile();

    // Opens without blocking and keeps the file only when it is regular and at most limit bytes.
    ReadResult Open(const std::filesystem::path& path, size_t limit = fileLimits::kNone);
    size_t Size() const { return size_; }
    // The open descriptor (-1 before a successful Open), still owned by this object.
    int Descriptor() const { return fd_; }
    // Reads exactly n bytes from the current position.
    ReadResult Read(char* out, size_t n);
    // Reads exactly n bytes at offset, leaving the position alone.
    ReadResult ReadAt(void* out, size_t n, uint64_t offset);
    // errno of the last failure: EISDIR for a folder, 0 for another file that is not regular,
    // EFBIG above the limit.
    int Error() const { return error_; }

private:
    void Close();

    int fd_ = -1;
    size_t size_ = 0;
    int error_ = 0;
};

// The whole file; out is replaced only on success.
ReadResult ReadRegularFile(const std::filesystem::path& path, std::string& out, int* error = nullptr);
ReadResult ReadRegularFile(const std::filesystem::path& path, std::string& out, size_t limit, int* error);
ReadResult ReadRegularFile(const std::filesystem::path& path, std::vector<unsigned char>& out, size_t limit,
                           int* error);

// "not a regular file" or the error's own text.
std::string ReadFailureText(ReadResult result, int error);
