#include "editor/spawn.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Writes the shell's own signal state with built-ins only, then renames the file into place.
const char* kSignalProbe =
    "while IFS= read -r line; do case \"$line\" in SigBlk:*|SigIgn:*) printf '%s\\n' \"$line\";; esac; "
    "done < /proc/self/status > \"$0.tmp\"; mv \"$0.tmp\" \"$0\"";

std::string ReadWhenThere(const fs::path& path) {
    for (int i = 0; i < 400 && !fs::exists(path); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

// The editor ignores SIGPIPE once its assistant connection ran; the programs it starts
// (script editor, launcher, cmake) must not inherit that, nor a blocked signal.
TEST(Spawn, ProgramsStartWithDefaultSignalsAndAnEmptyMask) {
    struct sigaction ignore {}, saved {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &saved);
    sigset_t block, savedMask;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR2);
    pthread_sigmask(SIG_BLOCK, &block, &savedMask);

    for (const bool detached : {false, true}) {
        SCOPED_TRACE(detached ? "detached" : "waited for");
        const fs::path out = fs::temp_directory_path() /
                             ("kx-spawn-signals-" + std::to_string(getpid()) + (detached ? "-detached" : "-waited"));
        fs::remove(out);
        int error = -1;
        const pid_t pid = spawn::Start({"/bin/sh", "-c", kSignalProbe, out.string()}, detached, error);
        ASSERT_GE(pid, 0);
        EXPECT_EQ(error, 0);
        if (!detached) {
            int status = 0;
            ASSERT_EQ(waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(ReadWhenThere(out), "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
        fs::remove(out);
    }

    pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
    sigaction(SIGPIPE, &saved, nullptr);
}
