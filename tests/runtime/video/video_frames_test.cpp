// Which frame files a video shows per frame of the player, and how its playback ends.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>

#include "runtime/video/video_playback.h"
#include "tests/runtime/video/video_fixture.h"

namespace {

using namespace KXAPIHost;
namespace fs = std::filesystem;

// Steps a VideoPlayback by hand with AdvanceVideo and checks which frame files it hands to the
// callback, which files it deletes and how it stops. Most tests play the decoder's part
// themselves: WriteFrames puts numbered files into the frame folder, and exitCode and finished are
// set directly, as if ffmpeg had ended. The last test runs StartDecoder on a real clip. Step adds
// time to the shared playback object, so the result of a step depends on the steps before it in
// the same test.
class Frames : public videotest::VideoTest {
protected:
    void SetUp() override {
        // Runs first so that TMPDIR already names the test's own folder when the frame folder is
        // made.
        VideoTest::SetUp();
        video = std::make_shared<VideoPlayback>();
        video->elementId = "screen";
        // The quote inside the path makes the failure message escape it.
        video->source = "/v/a\"b.mp4";
        std::string message;
        ASSERT_TRUE(MakeFrameFolder(video->frameDir, message)) << message;
    }
    void TearDown() override {
        // The decoder stops before the base class deletes the folder tree it may still write to.
        StopDecoder(*video);
        VideoTest::TearDown();
    }

    void WriteFrames(uint64_t from, uint64_t to) {
        for (uint64_t n = from; n < to; ++n) std::ofstream(FrameFile(video->frameDir, n)) << n;
    }
    // Frame numbers shown by one step.
    std::vector<uint64_t> Step(float dt) {
        std::vector<uint64_t> shown;
        AdvanceVideo(*video, dt, [&](const std::string& path) {
            // Skips a six-character prefix of the file name and reads the digits behind it.
            shown.push_back(std::stoull(fs::path(path).stem().string().substr(6)));
            return accept;
        });
        return shown;
    }

    std::shared_ptr<VideoPlayback> video;
    bool accept = true;
};

TEST_F(Frames, FilesShownPerFrameFollowTheFrameTime) {
    struct Case {
        float dt;
        std::vector<std::vector<uint64_t>> steps;
    };
    // At 0.1 s the first step shows two frames, not three: in float, 0.1 less two frame times
    // falls just short of a third. That remainder carries over, so the next step shows three.
    const std::vector<Case> cases = {
        {1.0f / 30.0f, {{0}, {1}, {2}, {3}}},
        {1.0f / 60.0f, {{}, {0}, {}, {1}, {}, {2}}},
        {0.1f, {{0, 1}, {2, 3, 4}, {5, 6, 7}}},
        {0.0f, {{}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        video->nextFrame = 0;
        video->accumulator = 0;
        // Written anew for each case because earlier steps deleted files; no case uses more than 8
        // of the 20, so playback never reaches its end.
        WriteFrames(0, 20);
        video->exitCode = 0;
        video->finished = true;
        for (const auto& expected : c.steps) EXPECT_EQ(Step(c.dt), expected);
        // What the screen no longer shows is gone; the current frame stays.
        if (video->nextFrame >= 2) {
            EXPECT_TRUE(fs::exists(FrameFile(video->frameDir, video->nextFrame - 1)));
            EXPECT_FALSE(fs::exists(FrameFile(video->frameDir, video->nextFrame - 2)));
        }
        EXPECT_TRUE(video->playing);
    }
}

TEST_F(Frames, AFileWaitsUntilItIsCompleteAndPlaybackEndsWithTheDecoder) {
    WriteFrames(0, 1);
    EXPECT_EQ(Step(1.0f / 30.0f), std::vector<uint64_t>{});  // ffmpeg may still be writing it
    // The time stays unspent, which is why a step of 0 can show the frame below.
    EXPECT_EQ(video->accumulator, kVideoFrameTime);
    WriteFrames(1, 2);
    EXPECT_EQ(Step(0), std::vector<uint64_t>{0});  // as soon as the next one exists
    video->exitCode = 0;
    video->finished = true;
    EXPECT_EQ(Step(1.0f / 30.0f), std::vector<uint64_t>{1});  // the last one once ffmpeg ended
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Step(1.0f / 30.0f), std::vector<uint64_t>{});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_FALSE(video->playing);
    EXPECT_FALSE(fs::exists(video->frameDir));
}

TEST_F(Frames, DecoderFailureIsReportedOnceAfterItsFrames) {
    WriteFrames(0, 2);
    video->exitCode = 1;
    video->finished = true;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Step(0.1f), (std::vector<uint64_t>{0, 1}));
    EXPECT_EQ(Step(0.1f), std::vector<uint64_t>{});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "FFmpeg failed to decode video: \"/v/a\\\"b.mp4\" (exit code 1)\n");
    EXPECT_FALSE(video->playing);
    EXPECT_TRUE(video->failureReported);
    EXPECT_FALSE(fs::exists(video->frameDir));
}

TEST_F(Frames, AnElementThatLeftTheDocumentStopsPlaybackAndKeepsTheFolder) {
    WriteFrames(0, 3);
    // Makes the callback refuse the frame, as when no element takes it.
    accept = false;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Step(1.0f / 30.0f), std::vector<uint64_t>{0});
    EXPECT_EQ(Step(1.0f / 30.0f), std::vector<uint64_t>{});
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Cannot display video frame; RmlUi element not found: screen\n");
    EXPECT_FALSE(video->playing);
    EXPECT_TRUE(fs::exists(video->frameDir));
    RemoveFrameFolder(video->frameDir);
}

TEST_F(Frames, ARealDecodeShowsEveryFrameInOrderAndLeavesNothingBehind) {
    video->source = MakeVideo("two.mp4", videotest::kTwoColours);
    StartDecoder(video);
    uint64_t expected = 0;
    while (video->playing) {
        AdvanceVideo(*video, kVideoFrameTime, [&](const std::string& path) {
            EXPECT_EQ(path, FrameFile(video->frameDir, expected).string());
            EXPECT_TRUE(video->finished || fs::exists(FrameFile(video->frameDir, expected + 1)));
            if (expected >= 2) {
                EXPECT_FALSE(fs::exists(FrameFile(video->frameDir, expected - 2)));
            }
            ++expected;
            return true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GT(expected, 1u);
    EXPECT_EQ(video->exitCode, 0);
    EXPECT_FALSE(video->decoder.joinable());
    // The clip itself lies in dir, not in temp, so an empty temp means the frame folder is gone.
    EXPECT_TRUE(videotest::Entries(temp).empty());
}

}  // namespace
