/*
 * Runs external programs and turns their outcome into a shell-like status number. RunCommand
 * simply starts and waits, while RunLogged sends the child's output to a log file and afterwards
 * replays that run's part on standard output. Both rely on ExitStatus to wait for the child.
 */
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <system_error>

#include "core/system/child_process.h"
#include "core/system/error_handler.h"
#include "editor/packaging/package_build.h"
#include "editor/spawn.h"

namespace {

// The exit status of a started child: its own, 128 + N for signal N, 127 when the wait fails.
int ExitStatus(pid_t pid) {
    const int status = child::Wait(pid);
    // Tested before the macros, which would otherwise decode -1 as a real wait status. Below, exit
    // code 2 gives 2 and signal 9 gives 137.
    if (status == -1) return 127;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 127;
}

// Appends text to the descriptor; a failed write ends it quietly (the log is a help, the exit
// status decides).
void WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        // write may accept only part of the text, so the loop resumes at done; an interrupted call
        // is retried.
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

}  // namespace

int guiPackageBuild::RunCommand(const std::vector<std::string>& argv) {
    if (argv.empty()) return 127;
    int error = 0;
    const pid_t pid = spawn::Start(argv, false, error);
    if (pid < 0) {
        std::fprintf(stderr, "Failed to start %s: %s\n", argv[0].c_str(), std::strerror(error));
        return 127;
    }
    return ExitStatus(pid);
}

int guiPackageBuild::RunLogged(const std::vector<std::string>& argv, const std::filesystem::path& log) {
    if (argv.empty()) return 127;
    // O_APPEND puts writes at the current end of the file, so earlier runs stay in the log.
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        throw std::filesystem::filesystem_error("cannot open the build log", log,
                                                std::error_code(errno, std::generic_category()));
    // Taken before the command line is written: with 500 bytes already logged, the replay starts
    // at byte 500 and includes that line.
    const off_t start = lseek(fd, 0, SEEK_END);
    std::string command = "$";
    // Quoting serves the log only; the child receives argv itself.
    for (const std::string& arg : argv) command += " " + ErrorHandler::ShellQuote(arg);
    WriteAll(fd, command + "\n");

    child::Setup setup;
    setup.stdinFromNull = true;
    setup.outputFd = fd;
    std::fflush(stdout);
    std::fflush(stderr);
    int error = 0;
    const pid_t pid = child::Start(argv, setup, error);
    int status = 127;
    if (pid < 0) {
        const std::string failure = "Failed to start " + argv[0] + ": " + std::strerror(error);
        WriteAll(fd, failure + "\n");
        std::fprintf(stderr, "%s\n", failure.c_str());
    } else {
        status = ExitStatus(pid);
    }
    close(fd);

    // What the run wrote, for whoever watches the editor's output.
    std::ifstream written(log, std::ios::binary);
    if (start > 0) written.seekg(start);
    // The last read usually comes up short and fails, yet gcount still holds its bytes: 70000
    // bytes arrive as 65536 and then 4464.
    char chunk[65536];
    while (written.read(chunk, sizeof chunk) || written.gcount() > 0) std::cout.write(chunk, written.gcount());
    std::cout << std::flush;
    return status;
}
