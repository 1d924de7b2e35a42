#include <errno.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>

#include "editor/packaging/package_build.h"
#include "editor/spawn.h"

int guiPackageBuild::RunCommand(const std::vector<std::string>& argv) {
    if (argv.empty()) return 127;
    int error = 0;
    const pid_t pid = spawn::Start(argv, false, error);
    if (pid < 0) {
        std::fprintf(stderr, "Failed to start %s: %s\n", argv[0].c_str(), std::strerror(error));
        return 127;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 127;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 127;
}
