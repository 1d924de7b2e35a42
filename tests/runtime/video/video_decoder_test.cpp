// The ffmpeg decoder: its argument vector, exit statuses, early stop, and the frames a video shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "runtime/video/ffmpeg_run.h"
#include "runtime/video/video_playback.h"
#include "tests/runtime/video/video_fixture.h"

namespace {

using namespace KXAPIHost;
using videotest::Entries;
using videotest::VideoTest;
namespace fs = std::filesystem;

// Changes the working directory for one scope.
struct InDirectory {
    // The old directory is stored before the change, and the destructor restores it even when a
    // failed assertion leaves the test early.
    explicit InDirectory(const fs::path& dir) : old(fs::current_path()) { fs::current_path(dir); }
    ~InDirectory() { fs::current_path(old); }
    fs::path old;
};

TEST_F(VideoTest, FileNamesReachFFmpegAsOneArgumentAndRunNothingElse) {
    const fs::path video = MakeVideo("plain.mp4", videotest::kShort);
    // Names that a shell would split or execute, or that ffmpeg itself would read as an option or
    // as standard input ("-" and "pipe:0").
    const std::vector<std::string> names = {
        "with space.mp4", "quo\"te's.mp4", "$(touch pwned).mp4", "`touch pwned`;touch pwned.mp4",
        "-y.mp4",          "-",             "pipe:0",
    };
    // The names are relative, and a command run by mistake would create "pwned" in the current
    // directory, which is where the last check looks.
    InDirectory here(dir);
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        fs::copy_file(video, dir / names[i]);
        // Each name gets its own output folder, so frames from an earlier run cannot make a later
        // one pass.
        const fs::path out = dir / ("out" + std::to_string(i));
        fs::create_directory(out);
        // Relative, as a module may pass it when the player has no project folder.
        EXPECT_EQ(RunFFmpeg(names[i], out / "frame_%08d.jpg"), 0);
        EXPECT_TRUE(fs::exists(FrameFile(out, 0)));
        EXPECT_TRUE(fs::exists(FrameFile(out, 5)));
    }
    EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST_F(VideoTest, ArgumentVectorIsTheFixedCommand) {
    // The path with a space stays one element, and %08d is passed on unchanged for ffmpeg to fill
    // in with the frame number.
    EXPECT_EQ(FFmpegArguments("/v/a b.mp4", "/t/frame_%08d.jpg"),
              (std::vector<std::string>{"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-re", "-i", "/v/a b.mp4",
                                        "-vf", "fps=30", "-start_number", "0", "-q:v", "3", "/t/frame_%08d.jpg"}));
}

TEST_F(VideoTest, ExitStatusOfFailedRuns) {
    std::ofstream(dir / "notes.mp4") << "not a video\n";
    fs::create_directory(dir / "out");
    const fs::path pattern = dir / "out" / "frame_%08d.jpg";
    EXPECT_NE(RunFFmpeg(dir / "notes.mp4", pattern), 0);
    EXPECT_NE(RunFFmpeg(dir / "missing.mp4", pattern), 0);
    EXPECT_TRUE(Entries(dir / "out").empty());

    // Copied into a string, because setenv may invalidate the pointer that getenv returns.
    const std::string path = std::getenv("PATH");
    fs::create_directory(dir / "empty");
    // With only an empty folder on the search path, ffmpeg cannot be found. The old value is put
    // back before the check on the status.
    setenv("PATH", (dir / "empty").c_str(), 1);
    const int status = RunFFmpeg(dir / "notes.mp4", pattern);
    setenv("PATH", path.c_str(), 1);
    // 127 is the status shells use for a command that was not found.
    EXPECT_EQ(status, 127);
}

TEST_F(VideoTest, StopEndsALongDecodeAndAStoppedDecoderNeverStarts) {
    auto video = std::make_shared<VideoPlayback>();
    video->source = MakeVideo("long.avi", videotest::kLong, videotest::kIntraCodec);
    std::string message;
    ASSERT_TRUE(MakeFrameFolder(video->frameDir, message)) << message;
    StartDecoder(video);
    // Waits for the first frame so that the stop hits a running child; without it the stop could
    // come before ffmpeg has started.
    WaitUntil([&] { return fs::exists(FrameFile(video->frameDir, 0)); });
    // Ten minutes of video: the test only gets past this because the child is killed.
    StopDecoder(*video);
    EXPECT_TRUE(video->finished.load());
    // A stopped run reports -1 instead of an exit status from ffmpeg.
    EXPECT_EQ(video->exitCode, -1);

    DecoderStop early;
    // Stopped before the run begins, so no decode may start. The "again_" prefix keeps its output
    // apart from frames the first run left in the same folder.
    early.Stop();
    EXPECT_EQ(RunFFmpeg(video->source, video->frameDir / "again_%08d.jpg", &early), -1);
    EXPECT_FALSE(fs::exists(video->frameDir / "again_00000000.jpg"));
    RemoveFrameFolder(video->frameDir);
    EXPECT_TRUE(Entries(temp).empty());
}

TEST_F(VideoTest, FrameFoldersArePrivateAndFresh) {
    fs::path a, b;
    std::string message;
    // Read before any folder is made: the two folders must carry this number and the next one in
    // their names.
    const uint64_t counter = nextVideoId.load();
    ASSERT_TRUE(MakeFrameFolder(a, message)) << message;
    ASSERT_TRUE(MakeFrameFolder(b, message)) << message;
    EXPECT_EQ(a.parent_path(), temp);
    EXPECT_EQ(a.filename().string().rfind("kx_video_", 0), 0u);
    EXPECT_NE(a.filename().string().find("_" + std::to_string(counter) + "_"), std::string::npos);
    EXPECT_NE(b.filename().string().find("_" + std::to_string(counter + 1) + "_"), std::string::npos);
    // Only the owner may read, write or enter the folder; any bit for group or others fails the
    // comparison.
    EXPECT_EQ(fs::status(a).permissions() & fs::perms::all, fs::perms::owner_all);
    EXPECT_EQ(FrameFile(a, 12).filename(), "frame_00000012.jpg");

    // Points the temporary directory at a folder that does not exist, so the next creation has to
    // fail.
    setenv("TMPDIR", (dir / "gone").c_str(), 1);
    fs::path c;
    EXPECT_FALSE(MakeFrameFolder(c, message));
    EXPECT_EQ(message.rfind("Cannot create video frame directory: ", 0), 0u) << message;
    EXPECT_EQ(nextVideoId.load(), counter + 2) << "a folder that was never made took a number";
}

}  // namespace
