#include "core/system/child_process.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace child {

namespace {

// The child runs on a stack of its own, unknown to the address sanitizer; its frames are never
// left, so they must not poison any shadow memory.
#define KX_CHILD_CODE __attribute__((no_sanitize_address))

constexpr size_t kChildStackSize = 64 * 1024;

struct ChildStart {
    const char* file;
    char* const* argv;
    const Setup* setup;
    pid_t parent;
    volatile int failure;
};

// In the child before exec: handlers are reset by exec anyway, but ignored signals would
// stay ignored, so every disposition goes back to default; then the mask is emptied.
KX_CHILD_CODE void ResetSignals() {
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

KX_CHILD_CODE void Redirect(int fd, int flags) {
    const int devNull = open("/dev/null", flags);
    if (devNull < 0) return;
    if (devNull != fd) {
        dup2(devNull, fd);
        close(devNull);
    }
}

KX_CHILD_CODE int ChildMain(void* data) {
    auto* start = static_cast<ChildStart*>(data);
    ResetSignals();
    if (start->setup->dieWithParent) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != start->parent) _exit(127);
    }
    if (start->setup->stdinFromNull) Redirect(STDIN_FILENO, O_RDONLY);
    if (start->setup->outputFd >= 0) {
        dup2(start->setup->outputFd, STDOUT_FILENO);
        dup2(start->setup->outputFd, STDERR_FILENO);
    }
    if (start->setup->stderrToNull) Redirect(STDERR_FILENO, O_WRONLY);
    execvp(start->file, start->argv);
    start->failure = errno != 0 ? errno : ENOEXEC;
    _exit(127);
}

}  // namespace

pid_t StartPrepared(const char* file, char* const* argv, const Setup& setup, int& error) {
    void* stack = mmap(nullptr, kChildStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (stack == MAP_FAILED) {
        error = errno;
        return -1;
    }
    ChildStart start{file, argv, &setup, getpid(), 0};
    // All signals stay blocked until the child has reset its dispositions, so no handler of
    // this process ever runs in the child, which shares this process's memory until exec.
    // CLONE_VFORK holds this thread until the child has executed the program or ended.
    sigset_t all, saved;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved);
    const pid_t pid = clone(ChildMain, static_cast<char*>(stack) + kChildStackSize, CLONE_VM | CLONE_VFORK | SIGCHLD,
                            &start);
    const int startError = errno;
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    munmap(stack, kChildStackSize);
    if (pid < 0) {
        error = startError;
        return -1;
    }
    if (start.failure != 0) {
        Wait(pid);
        error = start.failure;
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

bool RunPrepared(const char* file, char* const* argv, const Setup& setup) {
    int error = 0;
    const pid_t pid = StartPrepared(file, argv, setup, error);
    return pid > 0 && Succeeded(Wait(pid));
}

bool Run(const std::vector<std::string>& argv, const Setup& setup) {
    int error = 0;
    const pid_t pid = Start(argv, setup, error);
    return pid > 0 && Succeeded(Wait(pid));
}

std::vector<char*> Pointers(std::vector<std::string>& args) {
    std::vector<char*> out;
    out.reserve(args.size() + 1);
    for (std::string& arg : args) out.push_back(arg.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace child
