/*
 * Checks reading and saving of source files through SourceFile::Read and SourceFile::Save against
 * real files on disk. Each test works in a folder of its own under a fixed umask, prepares files
 * with plain streams, makes the call, and then compares status, content, permission bits and the
 * folder's listing. The case of a write that breaks off runs in a forked child, because it needs a
 * process-wide resource limit.
 */
#include "ide/source_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/harness/own_folder.h"

namespace fs = std::filesystem;
using namespace std::string_literals;
using SourceFile::ReadResult;
using SourceFile::SaveResult;

namespace {

class SourceFileTest : public ::testing::Test {
protected:
    // New files get their mode from the umask, so it is pinned: 0666 without 022 gives the 0644
    // expected below. It belongs to the whole process, hence the restore in TearDown.
    void SetUp() override { oldMask_ = umask(022); }
    void TearDown() override { umask(oldMask_); }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }
    // Follows symbolic links, as stat does; the mask drops the file type and keeps the permission,
    // set-id and sticky bits.
    static mode_t Mode(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(stat(path.c_str(), &info), 0);
        return info.st_mode & 07777;
    }
    // Names in the folder, to see that no temporary file stays behind.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted to compare with a
        // fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Must stay declared before dir_, whose initialiser reads its path.
    OwnFolder own_;
    fs::path dir_ = own_.path();
    mode_t oldMask_ = 0;
};

TEST_F(SourceFileTest, ReadTakesEveryByteAndRefusesMoreThanTheLimit) {
    // The s suffix keeps the length, so the zero byte does not end the text.
    const std::string bytes = "a\0b\xff\r\n"s;
    Write(Path("small.cpp"), bytes);
    Write(Path("limit.cpp"), std::string(100, 'x'));
    Write(Path("over.cpp"), std::string(101, 'x'));
    // /dev/zero never ends and reports no useful size, so its case passes only if the limit also
    // holds while reading.
    struct Case {
        std::string path;
        ReadResult::Status status;
        std::string bytes;
    } cases[] = {
        {Path("small.cpp"), ReadResult::Status::Read, bytes},
        {Path("limit.cpp"), ReadResult::Status::Read, std::string(100, 'x')},
        {Path("over.cpp"), ReadResult::Status::TooLarge, ""},
        {"/dev/zero", ReadResult::Status::TooLarge, ""},
        {Path("missing.cpp"), ReadResult::Status::CannotOpen, ""},
        {dir_.string(), ReadResult::Status::CannotOpen, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ReadResult read = SourceFile::Read(c.path, 100);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.bytes, c.bytes);
        if (c.status == ReadResult::Status::CannotOpen) {
            EXPECT_FALSE(read.error.empty());
        }
    }
}

TEST_F(SourceFileTest, SaveReplacesContentKeepingModeAndLinks) {
    Write(Path("old.cpp"), "old content that is longer than the new one");
    // Differs from the 0644 a new file would get, so a save that lost the old mode would show.
    chmod(Path("old.cpp").c_str(), 0640);
    Write(Path("target.cpp"), "old");
    fs::create_symlink("target.cpp", Path("link.cpp"));

    struct Case {
        std::string path, written;
        mode_t mode;
    } cases[] = {
        {Path("new.cpp"), Path("new.cpp"), 0644},
        {Path("old.cpp"), Path("old.cpp"), 0640},
        {Path("link.cpp"), Path("target.cpp"), 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const SaveResult saved = SourceFile::Save(c.path, "new\0text"s);
        ASSERT_EQ(saved.status, SaveResult::Status::Saved) << saved.error;
        EXPECT_EQ(Contents(c.written), "new\0text"s);
        EXPECT_EQ(Mode(c.written), c.mode);
    }
    EXPECT_TRUE(fs::is_symlink(Path("link.cpp")));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"link.cpp", "new.cpp", "old.cpp", "target.cpp"}));
}

TEST_F(SourceFileTest, SaveThatCannotOpenTouchesNothing) {
    fs::create_directory(Path("folder"));
    // No name, a missing parent folder, and a folder in the file's place.
    for (const std::string& path : {""s, Path("no/such/folder.cpp"), Path("folder")}) {
        SCOPED_TRACE(path);
        const SaveResult saved = SourceFile::Save(path, "text");
        EXPECT_EQ(saved.status, SaveResult::Status::CannotOpen);
        EXPECT_FALSE(saved.error.empty());
    }
    EXPECT_EQ(Entries(), std::vector<std::string>{"folder"});
    EXPECT_TRUE(fs::is_empty(Path("folder")));
}

// A write that fails half-way (here: beyond the file-size limit) keeps the old file whole.
TEST_F(SourceFileTest, FailedWriteKeepsTheOldContent) {
    const std::string old = std::string(3000, 'o');
    Write(Path("big.cpp"), old);
    // The size limit is set in a child so that it cannot hinder the test process, whose hard limit
    // could not be raised again without privileges.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Unhandled, this signal would end the child; ignored, the write fails with an error that
        // Save can report.
        signal(SIGXFSZ, SIG_IGN);
        // With 4000 bytes to write, the limit is reached after 1024.
        const rlimit limit{1024, 1024};
        setrlimit(RLIMIT_FSIZE, &limit);
        const SaveResult saved = SourceFile::Save(Path("big.cpp"), std::string(4000, 'n'));
        // Expectations failing in the child would not reach the parent, so the exit status carries
        // the result. _exit also skips destructors, which could remove the folder the parent still
        // checks.
        _exit(saved.status == SaveResult::Status::WriteFailed && !saved.error.empty() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Contents(Path("big.cpp")), old);
    EXPECT_EQ(Entries(), std::vector<std::string>{"big.cpp"});
}

}  // namespace
