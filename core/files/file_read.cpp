#include "core/files/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>

RegularFile::~RegularFile() {
    if (fd_ >= 0) ::close(fd_);
}

ReadResult RegularFile::Open(const std::filesystem::path& path) {
    // Without O_NONBLOCK opening a FIFO would wait for a writer.
    fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        error_ = errno;
        return ReadResult::OpenFailed;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        error_ = errno;
        return ReadResult::ReadFailed;
    }
    if (!S_ISREG(st.st_mode)) {
        error_ = 0;
        return ReadResult::NotRegular;
    }
    size_ = static_cast<size_t>(st.st_size);
    return ReadResult::Ok;
}

ReadResult RegularFile::Read(char* out, size_t n) {
    while (n > 0) {
        const ssize_t got = ::read(fd_, out, n);
        if (got < 0) {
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

ReadResult ReadRegularFile(const std::filesystem::path& path, std::string& out, int* error) {
    RegularFile file;
    ReadResult result = file.Open(path);
    std::string text;
    int cause = 0;
    if (result == ReadResult::Ok) {
        try {
            text.resize(file.Size());
            result = file.Read(text.data(), text.size());
        } catch (const std::bad_alloc&) {
            result = ReadResult::ReadFailed;
            cause = ENOMEM;
        } catch (const std::length_error&) {
            result = ReadResult::ReadFailed;
            cause = ENOMEM;
        }
    }
    if (error) *error = cause ? cause : file.Error();
    if (result == ReadResult::Ok) out = std::move(text);
    return result;
}

std::string ReadFailureText(ReadResult result, int error) {
    if (result == ReadResult::NotRegular) return "not a regular file";
    return std::generic_category().message(error);
}
