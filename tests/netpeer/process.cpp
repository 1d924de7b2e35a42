/*
 * Starts children with posix_spawnp and talks to them through pipes. Run discards all output and
 * waits for the end, while Process keeps the pipe ends and collects output only inside WaitFor. A
 * pid_ of -1 means the child has been reaped, which keeps later calls from signalling a reused
 * pid.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

extern char** environ;

namespace netpeer {

namespace {

pid_t Spawn(const std::vector<std::string>& argv, posix_spawn_file_actions_t* actions) {
    std::vector<char*> args;
    // The pointers borrow from argv, which must be non-empty and outlive the spawn; the list ends
    // with a null pointer.
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], actions, nullptr, args.data(), environ) != 0)
        throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

int WaitPid(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // Exit statuses are 0 to 255, so -1 can stand for death by a signal or a failed wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

bool Run(const std::vector<std::string>& argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = Spawn(argv, &actions);
    posix_spawn_file_actions_destroy(&actions);
    return WaitPid(pid) == 0;
}

Process::Process(const std::vector<std::string>& argv) {
    int in[2], out[2];
    // Close-on-exec keeps the original descriptors out of the child; the dup2 copies lose the flag
    // and survive. Otherwise the child would hold the write end of its own input and never see it
    // end.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    pid_ = Spawn(argv, &actions);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop the child's ends, or reading the output would never report its end.
    close(in[0]);
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
}

Process::~Process() {
    Kill();
    CloseInput();
    if (out_ >= 0) close(out_);
}

void Process::Write(const std::string& text) {
    if (in_ < 0) return;
    sigset_t block, old;
    sigemptyset(&block);
    sigaddset(&block, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &block, &old);
    size_t done = 0;
    // A pipe may take only part of the text, so done tracks what remains.
    while (done < text.size()) {
        ssize_t n = write(in_, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

void Process::CloseInput() {
    if (in_ >= 0) close(in_);
    in_ = -1;
}

bool Process::WaitFor(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Searches everything collected so far: text split over two reads is found, and text seen
    // earlier matches at once.
    while (output_.find(text) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0 || out_ < 0) return false;
        pollfd p{out_, POLLIN, 0};
        // A time-out or an interrupted poll goes back to the deadline check.
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        char buf[4096];
        ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) return false;
        output_.append(buf, static_cast<size_t>(n));
    }
    return true;
}

// Blocks without a limit and leaves the input open, so a child that reads to the end of its input
// needs CloseInput first.
int Process::Wait() {
    if (pid_ < 0) return -1;
    int status = WaitPid(pid_);
    pid_ = -1;
    return status;
}

void Process::Stop() {
    if (pid_ > 0) kill(pid_, SIGSTOP);
}

void Process::Kill() {
    if (pid_ < 0) return;
    // SIGKILL also ends a child suspended by Stop.
    kill(pid_, SIGKILL);
    WaitPid(pid_);
    pid_ = -1;
}

}  // namespace netpeer
