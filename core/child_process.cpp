#include "core/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace child {

namespace {

// In the child before exec: handlers are reset by exec anyway, but ignored signals would
// stay ignored, so every disposition goes back to default; then the mask is emptied.
void ResetSignals() {
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    for (int signal = 1; signal < NSIG; ++signal) {
        if (signal == SIGKILL || signal == SIGSTOP) continue;
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler != SIG_DFL)
            sigaction(signal, &standard, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

void Redirect(int fd, int flags) {
    const int devNull = open("/dev/null", flags);
    if (devNull < 0) return;
    if (devNull != fd) {
        dup2(devNull, fd);
        close(devNull);
    }
}

}  // namespace

pid_t StartPrepared(const char* file, char* const* argv, const Setup& setup, int& error) {
    // All signals stay blocked until the child has reset its dispositions, so no handler of
    // this process ever runs in the child, which shares this process's memory until exec.
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    const pid_t parent = getpid();
    volatile int failure = 0;
    const pid_t pid = vfork();
    if (pid == 0) {
        ResetSignals();
        if (setup.dieWithParent) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(127);
        }
        if (setup.stdinFromNull) Redirect(STDIN_FILENO, O_RDONLY);
        if (setup.stderrToNull) Redirect(STDERR_FILENO, O_WRONLY);
        execvp(file, argv);
        failure = errno != 0 ? errno : ENOEXEC;
        _exit(127);
    }
    const int startError = errno;
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    if (pid < 0) {
        error = startError;
        return -1;
    }
    if (failure != 0) {
        Wait(pid);
        error = failure;
        return -1;
    }
    error = 0;
    return pid;
}

pid_t Start(const std::vector<std::string>& argv, const Setup& setup, int& error) {
    if (argv.empty()) {
        error = EINVAL;
        return -1;
    }
    std::vector<std::string> args = argv;
    std::vector<char*> pointers = Pointers(args);
    return StartPrepared(pointers[0], pointers.data(), setup, error);
}

int Wait(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return status;
}

bool Succeeded(int waitStatus) { return waitStatus != -1 && WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0; }

std::vector<char*> Pointers(std::vector<std::string>& args) {
    std::vector<char*> out;
    out.reserve(args.size() + 1);
    for (std::string& arg : args) out.push_back(arg.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace child
