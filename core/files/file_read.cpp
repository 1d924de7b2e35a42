/*
 * Opens a path without blocking, judges the file by its open descriptor, then reads it with loops
 * that complete short reads. The ReadRegularFile overloads go through ReadWhole, which opens a
 * local RegularFile, sizes a buffer from the size recorded at opening and fills it with one Read.
 * A failure is a ReadResult, with its errno kept in error_ for Error(). Read and ReadAt use fd_
 * unchecked, so a successful Open has to come first.
 */
#include "core/files/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>

RegularFile::~RegularFile() { Close(); }

void RegularFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

ReadResult RegularFile::Open(const std::filesystem::path& path, size_t limit) {
    // Lets one object be opened again without leaking its descriptor; a failed Open thus leaves
    // fd_ at -1 and the size at 0.
    Close();
    // Without O_NONBLOCK opening a FIFO would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error_ = errno;
        return ReadResult::OpenFailed;
    }
    struct stat st {};
    ReadResult result = ReadResult::Ok;
    // Asks the descriptor, not the path, so type and size belong to the file that will be read
    // even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        error_ = errno;
        result = ReadResult::ReadFailed;
    } else if (!S_ISREG(st.st_mode)) {
        error_ = S_ISDIR(st.st_mode) ? EISDIR : 0;
        result = ReadResult::NotRegular;
    } else if (static_cast<uintmax_t>(st.st_size) > limit) {
        // A file of exactly limit bytes passes: with kSettings, 1048576 bytes are accepted and
        // 1048577 refused.
        error_ = EFBIG;
        result = ReadResult::TooLarge;
    }
    if (result != ReadResult::Ok) {
        ::close(fd);
        return result;
    }
    fd_ = fd;
    size_ = static_cast<size_t>(st.st_size);
    error_ = 0;
    return ReadResult::Ok;
}

ReadResult RegularFile::Read(char* out, size_t n) {
    while (n > 0) {
        const ssize_t got = ::read(fd_, out, n);
        if (got < 0) {
            // A signal came before any byte was read, so out and n still describe the same
            // request.
            if (errno == EINTR) continue;
            error_ = errno;
            return ReadResult::ReadFailed;
        }
        if (got == 0) {  // shorter than it was when opened
            error_ = EIO;
            return ReadResult::ReadFailed;
        }
        out += got;
        n -= static_cast<size_t>(got);
    }
    return ReadResult::Ok;
}

ReadResult RegularFile::ReadAt(void* out, size_t n, uint64_t offset) {
    char* to = static_cast<char*>(out);
    while (n > 0) {
        const ssize_t got = ::pread(fd_, to, n, static_cast<off_t>(offset));
        if (got < 0) {
            if (errno == EINTR) continue;
            error_ = errno;
            return ReadResult::ReadFailed;
        }
        if (got == 0) {
            error_ = EIO;
            return ReadResult::ReadFailed;
        }
        to += got;
        offset += static_cast<uint64_t>(got);
        n -= static_cast<size_t>(got);
    }
    return ReadResult::Ok;
}

namespace {

template <class Bytes>
ReadResult ReadWhole(const std::filesystem::path& path, Bytes& out, size_t limit, int* error) {
    RegularFile file;
    ReadResult result = file.Open(path, limit);
    Bytes bytes;
    int cause = 0;
    if (result == ReadResult::Ok) {
        try {
            bytes.resize(file.Size());
            result = file.Read(reinterpret_cast<char*>(bytes.data()), bytes.size());
        } catch (const std::bad_alloc&) {
            result = ReadResult::ReadFailed;
            cause = ENOMEM;
        } catch (const std::length_error&) {
            result = ReadResult::ReadFailed;
            cause = ENOMEM;
        }
    }
    // A failed allocation follows a successful Open, so file.Error() is still 0 there and cause
    // supplies ENOMEM.
    if (error) *error = cause ? cause : file.Error();
    if (result == ReadResult::Ok) out = std::move(bytes);
    return result;
}

}  // namespace

ReadResult ReadRegularFile(const std::filesystem::path& path, std::string& out, int* error) {
    return ReadWhole(path, out, fileLimits::kNone, error);
}

ReadResult ReadRegularFile(const std::filesystem::path& path, std::string& out, size_t limit, int* error) {
    return ReadWhole(path, out, limit, error);
}

ReadResult ReadRegularFile(const std::filesystem::path& path, std::vector<unsigned char>& out, size_t limit,
                           int* error) {
    return ReadWhole(path, out, limit, error);
}

std::string ReadFailureText(ReadResult result, int error) {
    // Decided before the error is looked at, because a FIFO or device arrives here with error 0.
    if (result == ReadResult::NotRegular) return "not a regular file";
    return std::generic_category().message(error);
}
