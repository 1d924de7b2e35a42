// Socket guards shared by the TLS client and the player's TLS server: no SIGPIPE on a
// closed peer, and a bound on how long one network step may block.
#pragma once

#include <chrono>

namespace TlsSocket {

// Seconds one connect, handshake, read or write may block before it fails.
inline constexpr int TimeoutSeconds = 5;

// Ignores SIGPIPE for the whole process, so writing to a peer that has gone away fails
// with EPIPE instead of ending the program.
void IgnoreBrokenPipe();

// Sets receive and send time-outs of TimeoutSeconds on a blocking socket.
bool SetIoTimeouts(int fd);

// Waits until fd is readable (forRead) or writable, at most until deadline.
bool WaitReady(int fd, bool forRead, std::chrono::steady_clock::time_point deadline);

}  // namespace TlsSocket
