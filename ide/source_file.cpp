/*
 * Reads a file into memory up to a size limit and saves it back, reporting failures as a status
 * with the system's error text. Save() first follows a symbolic link and checks the target, then
 * hands regular and new files to ReplaceFileContent() and writes anything else, such as a device,
 * in place.
 */
#include "ide/source_file.h"

#include "core/files/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace SourceFile {
namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

// Sole owner of a descriptor; a copy would close the same number twice. A negative value from a
// failed open is allowed and is not closed.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() { if (fd_ >= 0) ::close(fd_); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now and reports close's own failure.
    int Close() {
        const int result = ::close(fd_);
        // Reset even when close fails, so the destructor does not close a number that may by then
        // belong to another file.
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

// Writes everything; 0 or the errno of the failure.
int WriteAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // No progress without an error would otherwise loop forever.
        if (n == 0) return EIO;
        // A write may take only part: if 4 of 10 bytes go out, the next turn starts at the fifth
        // with 6 left.
        p += n;
        left -= static_cast<size_t>(n);
    }
    return 0;
}

SaveResult Failed(SaveResult::Status status, const std::string& error) { return {status, error}; }

// Devices and pipes are written in place: renaming over them would replace the node.
SaveResult WriteInPlace(const std::string& target, const std::string& bytes) {
    Fd fd(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (fd.get() < 0) return Failed(SaveResult::Status::CannotOpen, ErrnoText(errno));
    if (int error = WriteAll(fd.get(), bytes)) return Failed(SaveResult::Status::WriteFailed, ErrnoText(error));
    // Some file systems report a failed write only at close, so its result decides whether the
    // save succeeded.
    if (fd.Close() != 0) return Failed(SaveResult::Status::WriteFailed, ErrnoText(errno));
    return {SaveResult::Status::Saved, {}};
}

}  // namespace

ReadResult Read(const std::string& path, size_t maxBytes) {
    ReadResult result;
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        result.error = ErrnoText(errno);
        return result;
    }
    struct stat info {};
    // An early refusal for regular files only; where no useful size is known, the check inside the
    // loop does the work.
    if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) && static_cast<size_t>(info.st_size) > maxBytes) {
        result.status = ReadResult::Status::TooLarge;
        return result;
    }
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(fd.get(), chunk.data(), chunk.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            result.error = ErrnoText(errno);
            // A half-read file must not pass for its content; the status is still the initial
            // CannotOpen.
            result.bytes.clear();
            return result;
        }
        if (n == 0) break;
        // Exactly maxBytes is accepted: with a limit of 10 and 8 bytes held, 2 more pass and 3 are
        // refused.
        if (result.bytes.size() + static_cast<size_t>(n) > maxBytes) {
            result.status = ReadResult::Status::TooLarge;
            result.bytes.clear();
            return result;
        }
        result.bytes.append(chunk.data(), static_cast<size_t>(n));
    }
    result.status = ReadResult::Status::Read;
    return result;
}

SaveResult Save(const std::string& path, const std::string& bytes) {
    namespace fs = std::filesystem;
    if (path.empty()) return Failed(SaveResult::Status::CannotOpen, "no file name");

    std::string target = path;
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        // A rename onto the link's own path would replace the link rather than the file behind it.
        const fs::path resolved = fs::weakly_canonical(path, ec);
        if (ec) return Failed(SaveResult::Status::CannotOpen, ec.message());
        target = resolved.string();
    }

    struct stat info {};
    const bool exists = ::stat(target.c_str(), &info) == 0;
    // A missing target is fine, as the save may create it; any other failure of stat ends the save
    // here.
    if (!exists && errno != ENOENT) return Failed(SaveResult::Status::CannotOpen, ErrnoText(errno));
    if (exists) {
        if (S_ISDIR(info.st_mode)) return Failed(SaveResult::Status::CannotOpen, ErrnoText(EISDIR));
        // Renaming needs write permission on the folder only, so without this check a read-only
        // file would be replaced.
        if (::access(target.c_str(), W_OK) != 0) return Failed(SaveResult::Status::CannotOpen, ErrnoText(errno));
        if (!S_ISREG(info.st_mode)) return WriteInPlace(target, bytes);
    }

    int error = 0;
    switch (ReplaceFileContent(target, bytes, &error)) {
        case ReplaceResult::Ok: break;
        case ReplaceResult::OpenFailed: return Failed(SaveResult::Status::CannotOpen, ErrnoText(error));
        case ReplaceResult::WriteFailed:
        case ReplaceResult::RenameFailed: return Failed(SaveResult::Status::WriteFailed, ErrnoText(error));
    }
    return {SaveResult::Status::Saved, {}};
}

}  // namespace SourceFile
