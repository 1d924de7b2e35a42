/*
 * Writes the text to a temporary file beside the target, gives it the old file's mode, flushes it
 * and renames it into place. The first failing step decides the result, and fail then removes the
 * temporary file. The caller gets that step's errno through error when it passes one, and 0 on
 * success.
 */
#include "core/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace {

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
    // umask can be read only by setting it, so it is put back at once. A mask of 022 gives 0666 &
    // ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

ReplaceResult ReplaceFileContent(const fs::path& path, std::string_view text, int* error) {
    int ignoredError = 0;
    int& err = error ? *error : ignoredError;
    err = 0;

    fs::path target = path;
    std::error_code ec;
    // Renaming onto a link would replace the link itself, so the file it leads to becomes the
    // target.
    if (fs::is_symlink(path, ec)) {
        fs::path resolved = fs::weakly_canonical(path, ec);
        if (!ec) target = resolved;
    }
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    std::string temp = (folder / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return ReplaceResult::OpenFailed;
    }
    auto fail = [&](ReplaceResult result, int cause) {
        err = cause;
        ::unlink(temp.c_str());
        return result;
    };

    if (exists) {
        // Keeping the owner only works with the right to change it; the mode always.
        [[maybe_unused]] int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
    // mkostemp creates the file as 0600, so the mode is always set, and after fchown, which can
    // clear the set-id bits.
    int cause = ::fchmod(fd, exists ? (old.st_mode & 07777) : NewFileMode()) == 0 ? 0 : errno;
    if (!cause) cause = WriteAll(fd, text);
    // Flushed before the rename, so the target's name does not come to stand for content still
    // unwritten.
    if (!cause && ::fsync(fd) != 0) cause = errno;
    if (::close(fd) != 0 && !cause) cause = errno;
    if (cause) return fail(ReplaceResult::WriteFailed, cause);
    if (std::rename(temp.c_str(), target.c_str()) != 0) return fail(ReplaceResult::RenameFailed, errno);

    // The rename itself reaches the disk with the folder.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return ReplaceResult::Ok;
}
