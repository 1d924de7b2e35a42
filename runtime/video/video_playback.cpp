/*
 * Plays a video as a series of JPEG files that ffmpeg writes into a temporary folder. StartDecoder
 * runs ffmpeg on its own thread, while AdvanceVideo takes each time step, looks for the next file,
 * hands it to `show` and deletes the one before. The two sides share the folder and the `finished`
 * flag, whose release and acquire also carry `exitCode` across. The folder has to exist before the
 * decoder starts, and the decoder has to be over before the folder goes.
 */
#include "runtime/video/video_playback.h"

#include <stdlib.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <vector>

#include "core/system/error_handler.h"
#include "runtime/project_paths.h"

namespace KXAPIHost {

std::atomic<uint64_t> nextVideoId{0};

void Report(const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }

namespace {

enum class FrameStatus { Missing, Present, Error };

FrameStatus Probe(const std::filesystem::path& file, std::error_code& error) {
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        // status() sets the error for an absent file too; clearing it leaves `error` set only when
        // the file could not be examined.
        error.clear();
        return FrameStatus::Missing;
    }
    return error ? FrameStatus::Error : FrameStatus::Present;
}

// Runs only after `finished` was read as true, so reading `exitCode` does not race with the
// decoder thread.
void EndPlayback(VideoPlayback& video) {
    if (video.exitCode != 0 && !video.failureReported) {
        Report("FFmpeg failed to decode video: " + QuotedPath(video.source) + " (exit code " +
               std::to_string(video.exitCode) + ")");
        video.failureReported = true;
    }
    video.playing = false;
    if (video.decoder.joinable()) video.decoder.join();  // it has already published its result
    RemoveFrameFolder(video.frameDir);
}

}  // namespace

std::filesystem::path FrameFile(const std::filesystem::path& folder, uint64_t number) {
    // The longest uint64_t has 20 digits: 6 + 20 + 4 characters and the terminator take 31 bytes.
    char name[40];
    std::snprintf(name, sizeof name, "frame_%08llu.jpg", static_cast<unsigned long long>(number));
    return folder / name;
}

bool MakeFrameFolder(std::filesystem::path& folder, std::string& message) {
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error) {
        message = "Cannot create video frame directory: " + error.message();
        return false;
    }
    const uint64_t id = nextVideoId.fetch_add(1);
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    std::string name = (temp / ("kx_video_" + std::to_string(ticks) + "_" + std::to_string(id) + "_XXXXXX")).string();
    // mkdtemp overwrites the six X's with the final name, so it needs a writable, null-terminated
    // copy.
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data())) {
        message = "Cannot create temporary video frame directory: " + std::string(std::strerror(errno));
        return false;
    }
    folder = buffer.data();
    return true;
}

void RemoveFrameFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    if (error) Report("Cannot remove temporary video frames: " + error.message());
}

void StartDecoder(const std::shared_ptr<VideoPlayback>& video) {
    // Must give the same names as FrameFile: number 7 is frame_00000007.jpg in both.
    std::filesystem::path pattern = video->frameDir / "frame_%08d.jpg";
    // The captured pointer keeps the record alive while ffmpeg runs. The thread must still be
    // joined before the record is destroyed, because destroying a joinable std::thread terminates
    // the program.
    video->decoder = std::thread([video, pattern] {
        const CrashSignalStack signalStack;
        video->exitCode = RunFFmpeg(video->source, pattern, &video->stop);
        video->finished.store(true, std::memory_order_release);
    });
}

void StopDecoder(VideoPlayback& video) {
    // Stop comes first: join alone would wait until ffmpeg had worked through the whole video.
    video.stop.Stop();
    if (video.decoder.joinable()) video.decoder.join();
}

void AdvanceVideo(VideoPlayback& video, float step, const std::function<bool(const std::string&)>& show) {
    if (!video.playing) return;
    video.accumulator += step;
    // A step of 0.05 s from zero shows one frame and carries about 0.017 s over; a longer step can
    // show several.
    while (video.accumulator >= kVideoFrameTime) {
        // Read before the files: once set, every frame file is complete and present.
        const bool finished = video.finished.load(std::memory_order_acquire);
        const std::filesystem::path frame = FrameFile(video.frameDir, video.nextFrame);
        std::error_code error;
        FrameStatus status = Probe(frame, error);
        if (status == FrameStatus::Present && !finished)
            status = Probe(FrameFile(video.frameDir, video.nextFrame + 1), error) == FrameStatus::Missing
                         ? FrameStatus::Missing
                         : status;
        // Tests `error`, not `status`: when looking for the following file fails, `status` still
        // says Present.
        if (error) {
            Report("Cannot read video frame: " + error.message());
            video.playing = false;
            return;
        }
        if (status == FrameStatus::Missing) {
            if (finished) {
                EndPlayback(video);
                return;
            }
            // After a long wait, 0.5 s of saved-up time shrinks to one frame's worth, so the late
            // frames are not rushed through in a burst.
            video.accumulator = kVideoFrameTime;  // shown as soon as it is complete, never skipped
            return;
        }
        if (!show(frame.string())) {
            Report("Cannot display video frame; RmlUi element not found: " + video.elementId);
            video.playing = false;
            return;
        }
        // The old file goes only after `show` has accepted its successor. Frame 0 has none before
        // it, and 0 - 1 would wrap around.
        if (video.nextFrame > 0) {
            std::error_code ignored;  // a leftover goes with the folder
            std::filesystem::remove(FrameFile(video.frameDir, video.nextFrame - 1), ignored);
        }
        ++video.nextFrame;
        video.accumulator -= kVideoFrameTime;
    }
}

}  // namespace KXAPIHost
