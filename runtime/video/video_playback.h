// One playing video: its ffmpeg decoder thread, its frame folder and the frames shown so far.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "runtime/video/ffmpeg_run.h"

namespace KXAPIHost {

// Held by the host's video list and by the decoder thread.
struct VideoPlayback {
    std::string elementId;
    std::filesystem::path source;
    std::filesystem::path frameDir;
    std::thread decoder;
    std::atomic<bool> finished{false};
    int exitCode = -1;  // written by the decoder before `finished`
    uint64_t nextFrame = 0;
    float accumulator = 0;
    bool playing = true;
    bool failureReported = false;
    DecoderStop stop;
};

// Frames are shown at 30 per second of frame time.
inline constexpr float kVideoFrameTime = 1.0f / 30.0f;

// Counter that numbers the frame folders of this process.
extern std::atomic<uint64_t> nextVideoId;

// One line on standard error.
void Report(const std::string& line);

// folder / "frame_" + eight-digit number + ".jpg".
std::filesystem::path FrameFile(const std::filesystem::path& folder, uint64_t number);

// A fresh private folder "kx_video_<ticks>_<counter>_XXXXXX" in the temporary directory (the
// counter is taken once the temporary directory is known); on failure false with the message
// to report.
bool MakeFrameFolder(std::filesystem::path& folder, std::string& message);

// Deletes a frame folder with its contents, reporting a failure on standard error.
void RemoveFrameFolder(const std::filesystem::path& folder);

// Starts the thread that runs ffmpeg into the record's folder; throws std::system_error.
void StartDecoder(const std::shared_ptr<VideoPlayback>& video);

// Kills a running ffmpeg and waits for the thread; nothing when it already ended.
void StopDecoder(VideoPlayback& video);

// Shows the frame files whose time has come through `show` (false: the element is gone).
// A file is shown once the next one exists or the decoder has finished, so it is complete;
// files already replaced on screen are deleted. Playback ends when the decoder has finished
// and no further file exists: the failure is reported, the thread joined, the folder removed.
void AdvanceVideo(VideoPlayback& video, float step, const std::function<bool(const std::string&)>& show);

}  // namespace KXAPIHost
