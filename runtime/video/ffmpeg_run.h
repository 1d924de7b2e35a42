// Runs the external ffmpeg program that turns one video into numbered JPEG frames.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace KXAPIHost {

// Lets another thread end a running decoder early. Stop() kills the child now, or at once
// when it starts later; it never signals a process that has already been reaped.
class DecoderStop {
public:
    void Stop();

private:
    friend int RunFFmpeg(const std::filesystem::path&, const std::filesystem::path&, DecoderStop*);
    std::mutex mutex_;
    pid_t child_ = 0;
    bool stopped_ = false;
};

// The argument vector: each item one argument, no shell.
std::vector<std::string> FFmpegArguments(const std::filesystem::path& source, const std::filesystem::path& pattern);

// Runs ffmpeg (found on PATH) to completion: its exit status (127 when it could not be
// started), or -1 when it could not be forked, ended by a signal or was stopped.
int RunFFmpeg(const std::filesystem::path& source, const std::filesystem::path& pattern, DecoderStop* stop = nullptr);

}  // namespace KXAPIHost
