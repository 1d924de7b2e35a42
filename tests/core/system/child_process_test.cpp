/*
 * Starts short shell commands through child::Start and checks the signal state, descriptors and
 * exit status of the child, as well as the errors for programs that can't run. A successful Start
 * returns a process id, which goes to child::Wait; child::Succeeded or the wait macros then read
 * the status. Children report through temp files whose names contain this process's id. The signal
 * test changes its own process's settings and puts them back at the end.
 */
#include "core/system/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A file that can't be opened gives an empty string, so a child that wrote nothing shows up as a
// mismatch.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the shell's built-ins only, so the shell itself reports what it was started with.
const char* kSignalProbe =
    "while IFS= read -r line; do case \"$line\" in SigBlk:*|SigIgn:*) printf '%s\\n' \"$line\";; esac; "
    "done < /proc/self/status > \"$0\"";

}  // namespace

TEST(ChildProcess, StartsWithDefaultSignalsAndAnEmptyMaskWhateverTheParentHas) {
    const fs::path out = fs::temp_directory_path() / ("kx-child-signals-" + std::to_string(getpid()));
    struct sigaction ignore {}, savedPipe {}, savedHup {};
    // Ignored signals and the blocked mask survive exec, while handlers are reset to the default,
    // so these two are what a child could inherit.
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &savedPipe);
    sigaction(SIGHUP, &ignore, &savedHup);
    sigset_t block, savedMask;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    sigaddset(&block, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &block, &savedMask);

    const struct {
        const char* name;
        child::Setup setup;
    } cases[] = {{"plain", {}}, {"redirected", {true, true, false}}, {"dies with its parent", {false, false, true}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(out);
        int error = -1;
        // The argument after the script becomes $0 in the shell, so the path needs no quoting
        // inside the script.
        const pid_t pid = child::Start({"/bin/sh", "-c", kSignalProbe, out.string()}, c.setup, error);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(error, 0);
        EXPECT_TRUE(child::Succeeded(child::Wait(pid)));
        // Each mask is printed as 16 hex digits with one bit per signal, so all zeros means
        // nothing blocked and nothing ignored.
        EXPECT_EQ(ReadFile(out), "SigBlk:\t0000000000000000\nSigIgn:\t0000000000000000\n");
    }

    // The parent keeps what it had.
    struct sigaction now {};
    sigaction(SIGPIPE, nullptr, &now);
    EXPECT_EQ(now.sa_handler, SIG_IGN);
    sigset_t mask;
    // With a null new set the call only reads the mask and its first argument has no effect.
    pthread_sigmask(SIG_SETMASK, nullptr, &mask);
    EXPECT_TRUE(sigismember(&mask, SIGUSR1));
    EXPECT_FALSE(sigismember(&mask, SIGINT));

    pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
    sigaction(SIGPIPE, &savedPipe, nullptr);
    sigaction(SIGHUP, &savedHup, nullptr);
    fs::remove(out);
}

TEST(ChildProcess, AProgramThatCannotRunIsAnErrorAndLeavesNoChild) {
    const fs::path notExecutable = fs::temp_directory_path() / ("kx-child-plain-" + std::to_string(getpid()));
    // ofstream creates files without execute permission, which makes exec fail with EACCES.
    std::ofstream(notExecutable) << "text\n";
    const struct {
        std::string program;
        int error;
    } cases[] = {
        {"kx-no-such-program-anywhere", ENOENT},
        {"/no/such/folder/program", ENOENT},
        {notExecutable.string(), EACCES},
    };
    for (const auto& c : cases) {
        int error = 0;
        EXPECT_EQ(child::Start({c.program}, {}, error), -1) << c.program;
        EXPECT_EQ(error, c.error) << c.program;
        // Nothing is left to wait for.
        EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << c.program;
        // ECHILD means that this process has no children at all, so an unreaped child of the
        // failed start would be noticed.
        EXPECT_EQ(errno, ECHILD) << c.program;
    }
    int error = 0;
    // An empty argument list names no program, so it is refused with EINVAL.
    EXPECT_EQ(child::Start({}, {}, error), -1);
    EXPECT_EQ(error, EINVAL);
    fs::remove(notExecutable);
}

TEST(ChildProcess, OutputAndErrorGoToTheGivenDescriptorAndItsOwnNumberIsNotInherited) {
    const fs::path log = fs::temp_directory_path() / ("kx-child-output-" + std::to_string(getpid()));
    const struct {
        const char* name;
        bool stderrToNull;
        const char* expected;
    } cases[] = {{"both", false, "out\nerr\n"}, {"standard error to null", true, "out\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // O_CLOEXEC closes this number when the child executes the shell, while duplicates made by
        // dup2 stay open. O_TRUNC clears the previous case's output.
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        child::Setup setup;
        setup.outputFd = fd;
        setup.stderrToNull = c.stderrToNull;
        // The shell looks for the number among its own descriptors and would add a third line if
        // it were open. The closing exit 0 is needed because that test normally fails and would
        // otherwise set the script's status.
        const std::string script = "echo out; echo err >&2; [ -e /proc/self/fd/" + std::to_string(fd) +
                                   " ] && echo inherited; exit 0";
        int error = 0;
        const pid_t pid = child::Start({"/bin/sh", "-c", script}, setup, error);
        // The child has its own copies, so the parent closes its descriptor at once, ahead of the
        // ASSERT that may leave the test.
        close(fd);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(child::Succeeded(child::Wait(pid)));
        EXPECT_EQ(ReadFile(log), c.expected);
    }
    fs::remove(log);
}

TEST(ChildProcess, TheWaitStatusCarriesTheExitStatus) {
    // A status of -1 stands for an end by signal: in the last case the shell kills itself,
    // WIFEXITED is false and there is no exit status to read.
    const struct {
        const char* script;
        bool succeeded;
        int status;
    } cases[] = {{"exit 0", true, 0}, {"exit 3", false, 3}, {"kill -9 $$", false, -1}};
    for (const auto& c : cases) {
        int error = 0;
        const pid_t pid = child::Start({"/bin/sh", "-c", c.script}, {}, error);
        ASSERT_GT(pid, 0);
        const int status = child::Wait(pid);
        EXPECT_EQ(child::Succeeded(status), c.succeeded) << c.script;
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.status) << c.script;
    }
}
