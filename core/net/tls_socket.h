// Socket guards shared by the TLS client and the player's TLS server: no SIGPIPE on a
// closed peer, and a bound on how long one network step may take in total.
#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <functional>
#include <string_view>

namespace TlsSocket {

using Deadline = std::chrono::steady_clock::time_point;

// Seconds one step (connect and handshake, one send, one receive) may take in total.
inline constexpr int TimeoutSeconds = 5;

// The end of a step that starts now.
Deadline StepDeadline();

// Ignores SIGPIPE for the whole process, so writing to a peer that has gone away fails
// with EPIPE instead of ending the program.
void IgnoreBrokenPipe();

// Sets receive and send time-outs of TimeoutSeconds on a blocking socket (a bound for
// callers that read and write on it themselves).
bool SetIoTimeouts(int fd);

// Waits until fd is readable (forRead) or writable, at most until deadline.
bool WaitReady(int fd, bool forRead, Deadline deadline);

// Runs one OpenSSL operation on ssl (SSL_read, SSL_write, SSL_do_handshake, ...) again and again
// while it wants to read or write, with the socket not blocking, until it succeeds, fails or
// deadline passes: a peer that trickles bytes cannot stretch the step. Returns the operation's
// last result, or -1 at the deadline. The socket's blocking mode is as before afterwards.
int RunBounded(SSL* ssl, Deadline deadline, const std::function<int()>& operation);

// Whether a port text names a port: decimal digits with a value from 1 to 65535, or a service
// name (beginning with a letter). Signs, spaces, 0 and larger numbers, which name resolution
// would wrap onto another port, are not ports.
bool IsValidPort(std::string_view port);

}  // namespace TlsSocket
