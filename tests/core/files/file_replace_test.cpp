/*
 * Saves text through both forms of ReplaceFileContent, the whole text at once and a producer that
 * appends pieces, and checks what is left on disk. The fixture gives each test an empty folder and
 * helpers that read back content, mode and number of entries. The entry count recurs after
 * successes and failures alike, because a temporary file left behind would raise it. When a save
 * over an existing file fails, the old content has to be intact.
 */
#include "core/files/file_replace.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/core/files/project_fixture.h"

namespace fs = std::filesystem;

namespace {

class FileReplace : public testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("kx-replace-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    static std::string Read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static mode_t Mode(const fs::path& p) {
        struct stat st {};
        ::stat(p.c_str(), &st);
        return st.st_mode & 07777;
    }
    size_t Entries() const { return static_cast<size_t>(std::distance(fs::directory_iterator(dir), {})); }
    fs::path dir;
};

}  // namespace

TEST_F(FileReplace, KeepsTheModeOfTheFileItReplaces) {
    const fs::path file = dir / "level.json";
    std::ofstream(file) << "old";
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    EXPECT_EQ(ReplaceFileContent(file, "new"), ReplaceResult::Ok);
    EXPECT_EQ(Read(file), "new");
    EXPECT_EQ(Mode(file), 0640u);
    EXPECT_EQ(Entries(), 1u);  // no temporary file left
}

TEST_F(FileReplace, NewFileFollowsTheUmaskAndLinksStayLinks) {
    // The umask belongs to the whole process, so it is changed for this one call and put back.
    // 0666 without the bits of 022 gives the 0644 expected below.
    const mode_t mask = ::umask(022);
    EXPECT_EQ(ReplaceFileContent(dir / "fresh.json", "x"), ReplaceResult::Ok);
    ::umask(mask);
    EXPECT_EQ(Mode(dir / "fresh.json"), 0644u);

    fs::create_symlink("fresh.json", dir / "link.json");
    EXPECT_EQ(ReplaceFileContent(dir / "link.json", "through the link"), ReplaceResult::Ok);
    EXPECT_TRUE(fs::is_symlink(dir / "link.json"));
    EXPECT_EQ(Read(dir / "fresh.json"), "through the link");
}

TEST_F(FileReplace, ReportsWhyItCouldNotStart) {
    int error = 0;
    EXPECT_EQ(ReplaceFileContent(dir / "missing" / "level.json", "x", &error), ReplaceResult::OpenFailed);
    EXPECT_EQ(error, ENOENT);
    fs::create_directories(dir / "taken");
    // A folder cannot be replaced by a file, and this shows only at the rename; by then the new
    // file exists and has to be removed, which leaves taken as the single entry.
    EXPECT_EQ(ReplaceFileContent(dir / "taken", "x", &error), ReplaceResult::RenameFailed);
    EXPECT_NE(error, 0);
    EXPECT_TRUE(fs::is_directory(dir / "taken"));
    EXPECT_EQ(Entries(), 1u);
}

// The longest name a folder can hold is replaced like any other.
TEST_F(FileReplace, NamesUpToTheFileSystemLimit) {
    // 250 letters and .json make 255 bytes, the usual limit for one name on Linux, so a temporary
    // name made by lengthening this one would be refused.
    const fs::path file = dir / (std::string(250, 'n') + ".json");
    EXPECT_EQ(ReplaceFileContent(file, "first"), ReplaceResult::Ok);
    EXPECT_EQ(ReplaceFileContent(file, "second"), ReplaceResult::Ok);
    EXPECT_EQ(Read(file), "second");
    EXPECT_EQ(Entries(), 1u);
}

// Temporary files left by a crashed save go with the next save into the folder; one that a
// live writer holds, and files of other names, stay.
TEST_F(FileReplace, AbandonedTemporaryFilesAreRemoved) {
    for (const char* name : {".kx-save-abc123", ".L.json.tmp-Zx81Qa", ".kx-save-held01", "notes.txt", ".kx-save-"})
        std::ofstream(dir / name) << "x";
    const int held = ::open((dir / ".kx-save-held01").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    // flock belongs to the open file, not to the process, so a second open made by the save meets
    // this lock although both are in one process. The descriptor stays open until the save
    // returns.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    EXPECT_EQ(ReplaceFileContent(dir / "L.json", "level"), ReplaceResult::Ok);
    ::close(held);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    // Of the five files two go and L.json is added, which leaves four; the bare prefix has no
    // characters after it and is not taken for a temporary file.
    EXPECT_EQ(names, (std::vector<std::string>{".kx-save-", ".kx-save-held01", "L.json", "notes.txt"}));
}

// A text made while it is written: each piece is in the new file when the next is made, and a
// producer that fails removes the new file and keeps the old one.
TEST_F(FileReplace, PiecesReachTheNewFileAsTheyAreMade) {
    const fs::path file = dir / "level.json";
    std::ofstream(file) << "old";
    // Finds the new file as the one entry besides the old one, without relying on its name; an
    // empty path means there is none.
    const auto newFile = [&] {
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path() != file) return entry.path();
        return fs::path();
    };
    std::vector<std::string> seen;
    EXPECT_THROW(ReplaceFileContent(file,
                                    [&](const FilePieces& append) {
                                        append("first ");
                                        // Reading by path through a second stream sees only what
                                        // has been handed to the system, so a piece still held in
                                        // a buffer would be missing.
                                        seen.push_back(Read(newFile()));
                                        append("second");
                                        seen.push_back(Read(newFile()));
                                        throw std::runtime_error("encoder refused a value");
                                    }),
                 std::runtime_error);
    EXPECT_EQ(seen, (std::vector<std::string>{"first ", "first second"}));
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(Entries(), 1u);

    EXPECT_EQ(ReplaceFileContent(file, [](const FilePieces& append) {
                  append("new ");
                  append("text");
              }),
              ReplaceResult::Ok);
    EXPECT_EQ(Read(file), "new text");
    EXPECT_EQ(Entries(), 1u);
}

// A piece that cannot be written (the file-size limit, in a child) ends the producer there.
TEST_F(FileReplace, PieceThatCannotBeWrittenStopsTheProducer) {
    const fs::path file = dir / "level.json";
    std::ofstream(file) << "old";
    const std::string outcome = fixture::WithFileSizeLimit(1 << 20, [&] {
        int pieces = 0;
        int error = 0;
        // A piece is 716800 bytes and the limit 1048576: the first fits, the second would end at
        // 1433600.
        const std::string piece(700 << 10, 'x');
        const ReplaceResult result = ReplaceFileContent(
            file,
            [&](const FilePieces& append) {
                // pieces goes up only after append returns, so the 1 in the expected outcome means
                // that the second call left the loop.
                for (; pieces < 5; ++pieces) append(piece);
            },
            &error);
        return std::to_string(static_cast<int>(result)) + " " + std::to_string(pieces) + " " + std::to_string(error);
    });
    EXPECT_EQ(outcome, std::to_string(static_cast<int>(ReplaceResult::WriteFailed)) + " 1 " + std::to_string(EFBIG));
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(Entries(), 1u);
}
