// Starting a program from an argument vector, without a shell.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace spawn {

// Starts argv[0], looked up on PATH, with the arguments as they are. Detached, it runs in a
// new session with standard input from /dev/null, as a grandchild that nobody waits for, and
// the result is 0; otherwise the result is the child's pid for the caller to wait for. A
// failed exec comes back through a pipe that a successful exec closes: the result is then -1
// with its errno in error (as for a failed pipe or fork), and no child is left behind.
pid_t Start(const std::vector<std::string>& argv, bool detached, int& error);

}  // namespace spawn
