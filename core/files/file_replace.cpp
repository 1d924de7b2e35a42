#include "core/files/file_replace.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Unwinds the producer of a text when a piece could not be written.
struct WriteStopped {
    int cause;
};

// 0 or the errno of the failure.
int WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        text.remove_prefix(static_cast<size_t>(n));
    }
    return 0;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Temporary files have a short name of their own, so that any name the file system allows can
// be replaced. A writer holds an exclusive lock on its temporary file until it has been renamed.
constexpr std::string_view kTempPrefix = ".kx-save-";

// Names an earlier writer of ours may have left behind: ours, and the older ".<name>.json.tmp-XXXXXX".
bool TemporaryName(const std::string& name) {
    if (name.size() == kTempPrefix.size() + 6 && name.starts_with(kTempPrefix)) return true;
    constexpr std::string_view older = ".json.tmp-";
    return name.size() > older.size() + 7 && name[0] == '.' &&
           name.compare(name.size() - 6 - older.size(), older.size(), older) == 0;
}

// Removes temporary files that no writer holds any more (left by a crash during a save).
void RemoveAbandoned(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path path = it->path();
        if (!TemporaryName(path.filename().string())) continue;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;
        struct stat held {}, named {};
        // Locked: the name is still the file opened (not renamed into place meanwhile).
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// A new locked temporary file in folder, or -1 with errno set.
int CreateTemporary(const fs::path& folder, std::string& temp) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        temp = (folder / (std::string(kTempPrefix) + "XXXXXX")).string();
        const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) return -1;
        struct stat st {};
        // A sweep may have taken the file between its creation and the lock.
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
        ::close(fd);
    }
    errno = EAGAIN;
    return -1;
}

}  // namespace

ReplaceResult ReplaceFileContent(const fs::path& path, const std::function<void(const FilePieces&)>& produce,
                                 int* error) {
    int ignoredError = 0;
    int& err = error ? *error : ignoredError;
    err = 0;

    fs::path target = path;
    std::error_code ec;
    if (fs::is_symlink(path, ec)) {
        fs::path resolved = fs::weakly_canonical(path, ec);
        if (!ec) target = resolved;
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    RemoveAbandoned(folder);
    std::string temp;
    const int fd = CreateTemporary(folder, temp);
    if (fd < 0) {
        err = errno;
        return ReplaceResult::OpenFailed;
    }
    auto fail = [&](ReplaceResult result, int cause) {
        err = cause;
        ::unlink(temp.c_str());
        ::close(fd);
        return result;
    };

    if (exists) {
        // Keeping the owner only works with the right to change it; the mode always.
        [[maybe_unused]] int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
    int cause = ::fchmod(fd, exists ? (old.st_mode & 07777) : NewFileMode()) == 0 ? 0 : errno;
    if (!cause) {
        try {
            produce([&](std::string_view piece) {
                if (const int failure = WriteAll(fd, piece)) throw WriteStopped{failure};
            });
        } catch (const WriteStopped& stopped) {
            cause = stopped.cause;
        } catch (...) {
            fail(ReplaceResult::WriteFailed, 0);
            throw;
        }
    }
    if (!cause && ::fsync(fd) != 0) cause = errno;
    if (cause) return fail(ReplaceResult::WriteFailed, cause);
    // Renamed while still locked, so that no sweep takes it first; fsync has reported any error.
    if (std::rename(temp.c_str(), target.c_str()) != 0) return fail(ReplaceResult::RenameFailed, errno);
    ::close(fd);

    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return ReplaceResult::Ok;
}

ReplaceResult ReplaceFileContent(const fs::path& path, std::string_view text, int* error) {
    return ReplaceFileContent(path, [text](const FilePieces& append) { append(text); }, error);
}
