// Starting a program from an argument vector, without a shell.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace spawn {

// Starts argv[0], looked up on PATH, with the arguments as they are. Detached, it runs in a
// new session with standard input from /dev/null, as a grandchild that nobody waits for, and
// the result is 0; otherwise the result is the child's pid for the caller to wait for. A
// failed exec gives -1 with its errno in error (as a failed fork does), and no child is left
// behind. The program starts with default signal dispositions and an empty signal mask.
pid_t Start(const std::vector<std::string>& argv, bool detached, int& error);

}  // namespace spawn
