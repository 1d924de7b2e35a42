/*
 * Runs a program with its arguments, waits for it and turns the outcome into one exit code in the
 * shell's manner. The child either becomes the program or sends errno back through a pipe, so the
 * parent can report why a start failed.
 */
#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "editor/package_build.h"

int guiPackageBuild::RunCommand(const std::vector<std::string>& argv) {
    if (argv.empty()) return 127;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    // The child reports a failed exec through a pipe that a successful exec closes.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "Failed to start %s: %s\n", argv[0].c_str(), std::strerror(errno));
        return 127;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        const int error = errno;
        close(report[0]);
        close(report[1]);
        std::fprintf(stderr, "Failed to start %s: %s\n", argv[0].c_str(), std::strerror(error));
        return 127;
    }
    if (pid == 0) {
        close(report[0]);
        execvp(args[0], args.data());
        const int error = errno;
        (void)!write(report[1], &error, sizeof error);
        _exit(127);
    }
    // If the parent kept this write end open, the read below would never see end of file and would
    // block after a successful exec.
    close(report[1]);
    int execError = 0;
    ssize_t got;
    do {
        got = read(report[0], &execError, sizeof execError);
    } while (got < 0 && errno == EINTR);
    close(report[0]);

    int status = 0;
    // The child is reaped even after a failed exec, so no zombie stays behind.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 127;
    }
    if (got == static_cast<ssize_t>(sizeof execError)) {
        std::fprintf(stderr, "Failed to start %s: %s\n", argv[0].c_str(), std::strerror(execError));
        return 127;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Death by signal 9 gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 127;
}
