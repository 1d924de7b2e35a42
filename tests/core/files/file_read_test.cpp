// The one way a file that a project names is opened: regular files only, without blocking, within
// the reader's size limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "core/files/file_read.h"
#include "project_fixture.h"

namespace {

using fixture::TempDir;
using fixture::WriteFile;
namespace fs = std::filesystem;

// Each entry is read twice, into a string and into a byte vector, and both overloads must return
// the result in the table.
TEST(FileRead, OnlyRegularFilesWithinTheLimitAreRead) {
    TempDir dir("kx-file-read-kinds");
    const fs::path root = dir.path();
    WriteFile(root / "text", "0123456789");
    WriteFile(root / "empty", "");
    fs::create_directory(root / "folder");
    // No process opens this for writing, so a plain blocking open for reading would wait forever.
    ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", root / "zero");
    fs::create_symlink(root / "folder", root / "folder-link");
    fs::create_symlink(root / "text", root / "text-link");
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Bound through the folder's descriptor: the folder's own path may be longer than a socket
    // address holds.
    const int folder = open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    const std::string socketPath = "/proc/self/fd/" + std::to_string(folder) + "/socket";
    // Strictly less, since strcpy also writes the terminating null: a path of exactly sizeof
    // sun_path characters would run one byte over.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(folder);

    // The limit is inclusive: the ten bytes of text pass with 10 and give TooLarge with 9, and an
    // empty file passes with 0. For a link the result is that of its target.
    const struct {
        const char* name;
        size_t limit;
        ReadResult result;
        int error;
        const char* text;
    } cases[] = {
        {"text", fileLimits::kNone, ReadResult::Ok, 0, "0123456789"},
        {"text", 10, ReadResult::Ok, 0, "0123456789"},
        {"text", 9, ReadResult::TooLarge, EFBIG, ""},
        {"text-link", 10, ReadResult::Ok, 0, "0123456789"},
        {"empty", 0, ReadResult::Ok, 0, ""},
        {"folder", fileLimits::kNone, ReadResult::NotRegular, EISDIR, ""},
        {"folder-link", fileLimits::kNone, ReadResult::NotRegular, EISDIR, ""},
        {"fifo", fileLimits::kNone, ReadResult::NotRegular, 0, ""},  // no writer: would block without O_NONBLOCK
        {"zero", fileLimits::kNone, ReadResult::NotRegular, 0, ""},
        {"socket", fileLimits::kNone, ReadResult::OpenFailed, ENXIO, ""},
        {"missing", fileLimits::kNone, ReadResult::OpenFailed, ENOENT, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " within " + std::to_string(c.limit));
        std::string text = "kept";
        // No case expects -1, so a call that leaves the error unset fails the check; success has
        // to write 0.
        int error = -1;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ReadRegularFile(root / c.name, text, c.limit, &error), c.result);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(text, c.result == ReadResult::Ok ? c.text : "kept");  // replaced only on success
        // Starts with one byte so that a successful read must replace the content rather than
        // append to it; for the empty file the vector must end up empty. The null pointer shows
        // that the error output is optional.
        std::vector<unsigned char> bytes{1};
        EXPECT_EQ(ReadRegularFile(root / c.name, bytes, c.limit, nullptr), c.result);
        if (c.result == ReadResult::Ok) {
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.text);
        }
    }
    close(listener);
    // NotRegular has its own wording whatever the error number: EISDIR is passed, yet its system
    // message is not used. TooLarge gives the system's text for the number.
    EXPECT_EQ(ReadFailureText(ReadResult::NotRegular, EISDIR), "not a regular file");
    EXPECT_EQ(ReadFailureText(ReadResult::TooLarge, EFBIG), std::generic_category().message(EFBIG));
}

TEST(FileRead, AnOpenFileReadsAtOffsetsAndHandsOutItsDescriptor) {
    TempDir dir("kx-file-read-offsets");
    WriteFile(dir.path() / "data", "headerBODYtail");
    RegularFile file;
    EXPECT_EQ(file.Descriptor(), -1);
    // The limit equals the file's size: 6 bytes of header, 4 of BODY and 4 of tail make 14.
    ASSERT_EQ(file.Open(dir.path() / "data", 14), ReadResult::Ok);
    EXPECT_GE(file.Descriptor(), 0);
    char body[4];
    ASSERT_EQ(file.ReadAt(body, 4, 6), ReadResult::Ok);
    EXPECT_EQ(std::string(body, 4), "BODY");
    char start[6];
    ASSERT_EQ(file.Read(start, 6), ReadResult::Ok);  // ReadAt left the position at the start
    EXPECT_EQ(std::string(start, 6), "header");
    // Bytes 12 to 15 are asked for and the file ends after byte 13, so two exist; a short read
    // counts as a failure, reported as EIO.
    EXPECT_EQ(file.ReadAt(body, 4, 12), ReadResult::ReadFailed);  // past the end
    EXPECT_EQ(file.Error(), EIO);
    // Opening again drops the first file; a refused file leaves nothing open.
    ASSERT_EQ(file.Open(dir.path(), fileLimits::kNone), ReadResult::NotRegular);
    EXPECT_EQ(file.Descriptor(), -1);
    EXPECT_EQ(file.Size(), 0u);
}

}  // namespace
