#include "editor/spawn.h"

#include <errno.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "core/system/child_process.h"

namespace spawn {

pid_t Start(const std::vector<std::string>& argv, bool detached, int& error) {
    error = 0;
    std::fflush(stdout);
    std::fflush(stderr);
    if (!detached) return child::Start(argv, {}, error);
    if (argv.empty()) {
        error = EINVAL;
        return -1;
    }
    // Made before the fork: the helper makes only plain system calls.
    std::vector<std::string> copy = argv;
    std::vector<char*> args = child::Pointers(copy);

    // A helper starts the program as its own child in a new session and ends at once, so the
    // program belongs to init and never becomes the caller's zombie. The helper's exit status
    // carries the start's errno (errno values are below 256).
    const pid_t helper = fork();
    if (helper < 0) {
        error = errno;
        return -1;
    }
    if (helper == 0) {
        setsid();
        child::Setup setup;
        setup.stdinFromNull = true;
        int failure = 0;
        child::StartPrepared(args[0], args.data(), setup, failure);
        _exit(failure);
    }
    const int status = child::Wait(helper);
    if (status == -1 || !WIFEXITED(status)) {
        error = ECHILD;
        return -1;
    }
    if (WEXITSTATUS(status) != 0) {
        error = WEXITSTATUS(status);
        return -1;
    }
    return 0;
}

}  // namespace spawn
