#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "editor/dialog_actions.h"

namespace dialogs {

// A child starts a grandchild in a new session and ends at once, so the program runs on
// without becoming the editor's zombie; a failed exec is reported through a pipe that a
// successful exec closes.
bool StartDetached(const std::vector<std::string>& argv, std::string& error) {
    error.clear();
    if (argv.empty()) {
        error = "Nothing to start";
        return false;
    }
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        error = "Failed to start " + argv[0] + ": " + std::strerror(errno);
        return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child < 0) {
        error = "Failed to start " + argv[0] + ": " + std::strerror(errno);
        close(report[0]);
        close(report[1]);
        return false;
    }
    if (child == 0) {
        close(report[0]);
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            const int devNull = open("/dev/null", O_RDONLY);
            if (devNull >= 0) {
                dup2(devNull, STDIN_FILENO);
                if (devNull != STDIN_FILENO) close(devNull);
            }
            execvp(args[0], args.data());
            const int failure = errno;
            (void)!write(report[1], &failure, sizeof failure);
            _exit(127);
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
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (got == static_cast<ssize_t>(sizeof failure)) {
        error = "Failed to start " + argv[0] + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

}  // namespace dialogs
