// Module host calls that play videos in elements of a loaded document.
#include <gtest/gtest.h>

#include <fstream>

#include "runtime/host/host_context.h"
#include "runtime/host/host_video.h"
#include "runtime/video/video_playback.h"
#include "tests/runtime/host/null_ui_render.h"
#include "tests/runtime/video/video_fixture.h"
#include "ui/core.h"
#include "ui/document.h"

namespace {

namespace fs = std::filesystem;
using namespace KXAPIHost;

constexpr const char* kDocument = R"(<rml><body>
  <img id="screen" src=""/>
  <img id="other" src=""/>
</body></rml>)";

class HostVideo : public videotest::VideoTest {
protected:
    void SetUp() override {
        VideoTest::SetUp();
        ui::SetRenderInterface(&render);
        ASSERT_TRUE(ui::Initialise());
        uiContext = ui::CreateContext("main", ui::Vector2i{300, 200});
        ASSERT_NE(uiContext, nullptr);
        std::ofstream(dir / "ui.rml") << kDocument;
        ctx.document = uiContext->LoadDocument((dir / "ui.rml").string());
        ASSERT_NE(ctx.document, nullptr);
        project = dir.string();
        ctx.projectDirectory = &project;
    }
    void TearDown() override {
        ClearVideos(&ctx);
        ui::Shutdown();
        ui::SetRenderInterface(nullptr);
        VideoTest::TearDown();
    }
    std::string Src(const char* id) { return ctx.document->GetElementById(id).GetAttribute("src"); }
    // Frames of the player at 30 per second until `done` holds; a decoder that never gets there fails the
    // test after a minute instead of hanging it.
    template <class Done>
    void PlayUntil(Done done, float frameTime = kVideoFrameTime) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the video never got there";
            UpdateVideos(&ctx, frameTime);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    void PlayToTheEnd(const VideoPlayback& video) { PlayUntil([&] { return !video.playing; }); }

    NullUiRender render;
    ui::Context* uiContext = nullptr;
    std::string project;
    Context ctx;
};

TEST_F(HostVideo, CallsThatCannotStartFailWithTheirMessage) {
    fs::create_directory(dir / "Videos");
    const fs::path clip = MakeVideo("clip.mp4", videotest::kShort);
    Context noDocument;
    struct Case {
        void* ctx;
        const char* path;
        const char* element;
        std::string message;
    };
    const std::vector<Case> cases = {
        {nullptr, "clip.mp4", "screen", ""},
        {&ctx, nullptr, "screen", ""},
        {&ctx, "", "screen", ""},
        {&ctx, "clip.mp4", nullptr, ""},
        {&ctx, "clip.mp4", "", ""},
        {&noDocument, "clip.mp4", "screen", ""},
        {&ctx, "clip.mp4", "nowhere", "Cannot play video: RmlUi element not found: nowhere\n"},
        {&ctx, "gone \"1\".mp4", "screen",
         "Cannot play video; file not found: \"" + (dir / "gone \\\"1\\\".mp4").string() + "\"\n"},
        {&ctx, "Videos", "screen", "Cannot play video; file not found: \"" + (dir / "Videos").string() + "\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(PlayVideo(c.ctx, c.path, c.element));
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.message);
    }
    EXPECT_TRUE(ctx.videos.empty());
    EXPECT_TRUE(videotest::Entries(temp).empty());
}

TEST_F(HostVideo, RelativePathsPlayFromTheProjectAndAnElementPlaysOnce) {
    fs::create_directory(dir / "Videos");
    const fs::path clip = MakeVideo("Videos/intro.mp4", videotest::kShort);
    ASSERT_TRUE(PlayVideo(&ctx, "Videos/intro.mp4", "screen"));
    ASSERT_TRUE(PlayVideo(&ctx, clip.c_str(), "other"));
    ASSERT_EQ(ctx.videos.size(), 2u);
    EXPECT_EQ(ctx.videos[0]->source, clip);
    EXPECT_EQ(ctx.videos[1]->source, clip);
    PlayToTheEnd(*ctx.videos[0]);
    PlayToTheEnd(*ctx.videos[1]);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(PlayVideo(&ctx, "Videos/intro.mp4", "screen"));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "A video has already been started for element: screen\n");
}

TEST_F(HostVideo, FramesReachTheElementAndTheFolderGoesAtTheEnd) {
    MakeVideo("two.mp4", videotest::kTwoColours);
    ASSERT_TRUE(PlayVideo(&ctx, "two.mp4", "screen"));
    const VideoPlayback& video = *ctx.videos[0];
    const fs::path folder = video.frameDir;
    EXPECT_TRUE(fs::is_directory(folder));
    std::vector<std::string> seen;
    // Half a video frame a step: a frame that waited for a slow decoder is followed by the next one
    // a step later, so each file is seen (with whole frame steps two may come in one step).
    PlayUntil(
        [&] {
            if (seen.empty() ? !Src("screen").empty() : Src("screen") != seen.back()) seen.push_back(Src("screen"));
            return !video.playing;
        },
        kVideoFrameTime / 2);
    ASSERT_GT(seen.size(), 1u);
    EXPECT_EQ(seen[0], FrameFile(folder, 0).string());
    EXPECT_EQ(seen[1], FrameFile(folder, 1).string());
    EXPECT_EQ(Src("other"), "");
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(video.decoder.joinable());
}

TEST_F(HostVideo, ABrokenVideoFailsOnceAndLeavesNothing) {
    std::ofstream(dir / "notes.mp4") << "not a video\n";
    ASSERT_TRUE(PlayVideo(&ctx, "notes.mp4", "screen"));
    const VideoPlayback& video = *ctx.videos[0];
    ::testing::internal::CaptureStderr();
    PlayToTheEnd(video);
    for (int i = 0; i < 3; ++i) UpdateVideos(&ctx, 1.0f);
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string line = "FFmpeg failed to decode video: \"" + (dir / "notes.mp4").string() + "\" (exit code ";
    ASSERT_NE(err.find(line), std::string::npos) << err;
    EXPECT_EQ(err.find(line, err.find(line) + 1), std::string::npos) << "reported twice: " << err;
    EXPECT_NE(video.exitCode, 0);
    EXPECT_EQ(Src("screen"), "");
    EXPECT_FALSE(video.decoder.joinable());
    EXPECT_TRUE(videotest::Entries(temp).empty());
}

TEST_F(HostVideo, ClearingDuringALongVideoStopsItsDecoder) {
    MakeVideo("long.avi", videotest::kLong, videotest::kIntraCodec);
    ASSERT_TRUE(PlayVideo(&ctx, "long.avi", "screen"));
    UpdateVideos(&ctx, -5.0f);
    EXPECT_EQ(ctx.videos[0]->accumulator, 0.0f);
    PlayUntil([&] { return !Src("screen").empty(); });
    // Ten minutes of video: the test only gets past this because the decoder is killed.
    ClearVideos(&ctx);
    EXPECT_TRUE(ctx.videos.empty());
    EXPECT_TRUE(videotest::Entries(temp).empty());
    UpdateVideos(nullptr, 1.0f);
    ClearVideos(nullptr);
}

}  // namespace
