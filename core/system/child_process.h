// Starting a program as a child process. Every child starts with default signal
// dispositions and an empty signal mask, whatever the starting process ignores or blocks.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace child {

// What a child gets besides its argument vector.
struct Setup {
    bool stdinFromNull = false;   // standard input from /dev/null
    bool stderrToNull = false;    // standard error to /dev/null
    bool dieWithParent = false;   // SIGKILL when the starting thread ends
    int outputFd = -1;            // standard output and error to this descriptor (-1: inherited)
};

// Starts file (looked up on PATH when it has no slash) with argv. The result is the child's
// pid, or -1 with errno in error when it could not be created or the program could not be
// executed (no child is left then). The start is vfork-style (clone with a stack of its own):
// nothing is allocated on the heap and no fork handlers run, so with a file that holds a slash
// it may be called from a signal handler.
pid_t StartPrepared(const char* file, char* const* argv, const Setup& setup, int& error);

// The same for an argument vector of strings; argv[0] is the program.
pid_t Start(const std::vector<std::string>& argv, const Setup& setup, int& error);

// Waits for pid, repeating on EINTR: its wait status, or -1. Async-signal-safe.
int Wait(pid_t pid);

// True when a wait status says the program ran and ended with status 0.
bool Succeeded(int waitStatus);

// Starts the program, waits for it and tells whether it ran and ended with status 0. The
// prepared form is as async-signal-safe as StartPrepared.
bool RunPrepared(const char* file, char* const* argv, const Setup& setup);
bool Run(const std::vector<std::string>& argv, const Setup& setup);

// The argument vector as pointers for StartPrepared; args must outlive the result.
std::vector<char*> Pointers(std::vector<std::string>& args);

}  // namespace child
