#include "runtime/video/ffmpeg_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "core/system/child_process.h"

namespace KXAPIHost {

namespace {

// An absolute path can be neither an option ("-x") nor a protocol ("pipe:") to ffmpeg.
std::string Absolute(const std::filesystem::path& path) {
    if (path.is_absolute()) return path.string();
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? "./" + path.string() : absolute.string();
}

// Waits until the child has ended without reaping it, so its pid stays taken.
bool WaitEnded(pid_t pid) {
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0)
        if (errno != EINTR) return false;
    return true;
}

}  // namespace

void DecoderStop::Stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    if (child_ > 0) kill(child_, SIGKILL);
}

std::vector<std::string> FFmpegArguments(const std::filesystem::path& source, const std::filesystem::path& pattern) {
    return {"ffmpeg", "-nostdin", "-loglevel", "error", "-y",          "-re", "-i",          Absolute(source),
            "-vf",    "fps=30",   "-start_number", "0",  "-q:v", "3", Absolute(pattern)};
}

int RunFFmpeg(const std::filesystem::path& source, const std::filesystem::path& pattern, DecoderStop* stop) {
    std::vector<std::string> arguments = FFmpegArguments(source, pattern);
    std::vector<char*> argv = child::Pointers(arguments);
    // ffmpeg dies with the player.
    child::Setup setup;
    setup.dieWithParent = true;
    int error = 0;
    pid_t pid = -1;
    if (stop) {
        // Starting under the lock means Stop() either prevents the child or sees its pid.
        std::lock_guard lock(stop->mutex_);
        if (stop->stopped_) return -1;
        pid = child::StartPrepared(argv[0], argv.data(), setup, error);
        if (pid > 0) stop->child_ = pid;
    } else {
        pid = child::StartPrepared(argv[0], argv.data(), setup, error);
    }
    // No process (EAGAIN, ENOMEM) gives -1; a program that could not be executed gives 127.
    if (pid < 0) return error == EAGAIN || error == ENOMEM ? -1 : 127;

    const bool ended = WaitEnded(pid);
    if (stop) {
        std::lock_guard lock(stop->mutex_);
        stop->child_ = 0;
    }
    const int status = child::Wait(pid);
    if (!ended || status == -1) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace KXAPIHost
