// Test sound files written by the real ffmpeg from its lavfi sine source.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace testsounds {

// Runs ffmpeg with an argument vector (no shell); true when it exits with 0.
inline bool RunFfmpeg(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::vector<std::string> all = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"};
    all.insert(all.end(), args.begin(), args.end());
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        execvp("ffmpeg", argv.data());
        _exit(127);
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A sine of the given length written to out; the container and codec follow out's extension.
inline bool MakeSine(const std::filesystem::path& out, int sampleRate, int channels, double seconds) {
    std::filesystem::create_directories(out.parent_path());
    const std::string source =
        "sine=frequency=440:sample_rate=" + std::to_string(sampleRate) + ":duration=" + std::to_string(seconds);
    return RunFfmpeg({"-f", "lavfi", "-i", source, "-ac", std::to_string(channels), out.string()});
}

}  // namespace testsounds
