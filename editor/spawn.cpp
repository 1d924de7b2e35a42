#include "editor/spawn.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

namespace spawn {

namespace {

void WaitFor(pid_t pid) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

[[noreturn]] void Exec(char* const* args, int report) {
    execvp(args[0], args);
    const int failure = errno;
    (void)!write(report, &failure, sizeof failure);
    _exit(127);
}

}  // namespace

pid_t Start(const std::vector<std::string>& argv, bool detached, int& error) {
    error = 0;
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = errno;
        return -1;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        error = errno;
        close(report[0]);
        close(report[1]);
        return -1;
    }
    if (child == 0) {
        close(report[0]);
        if (!detached) Exec(args.data(), report[1]);
        // The child starts the program as a grandchild and ends at once, so the program
        // belongs to init and never becomes the caller's zombie.
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            const int devNull = open("/dev/null", O_RDONLY);
            if (devNull >= 0) {
                dup2(devNull, STDIN_FILENO);
                if (devNull != STDIN_FILENO) close(devNull);
            }
            Exec(args.data(), report[1]);
        }
        if (grandchild < 0) {
            const int failure = errno;
            (void)!write(report[1], &failure, sizeof failure);
        }
        _exit(0);
    }
    close(report[1]);
    int failure = 0;
    ssize_t got;
    do {
        got = read(report[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    close(report[0]);
    const bool failed = got == static_cast<ssize_t>(sizeof failure);
    if (detached || failed) WaitFor(child);
    if (failed) {
        error = failure;
        return -1;
    }
    return detached ? 0 : child;
}

}  // namespace spawn
