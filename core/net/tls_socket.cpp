#include "core/net/tls_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>

#include "core/net/openssl_library.h"

namespace TlsSocket {

Deadline StepDeadline() { return std::chrono::steady_clock::now() + std::chrono::seconds(TimeoutSeconds); }

void IgnoreBrokenPipe() {
    static const bool done = [] {
        signal(SIGPIPE, SIG_IGN);
        return true;
    }();
    (void)done;
}

bool SetIoTimeouts(int fd) {
    timeval tv{};
    tv.tv_sec = TimeoutSeconds;
    return setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0 &&
           setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == 0;
}

bool WaitReady(int fd, bool forRead, Deadline deadline) {
    using namespace std::chrono;
    for (;;) {
        auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, static_cast<short>(forRead ? POLLIN : POLLOUT), 0};
        int n = poll(&p, 1, static_cast<int>(left));
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

int RunBounded(SSL* ssl, Deadline deadline, const std::function<int()>& operation) {
    const OpenSslFunctions& s = Ssl();
    const int fd = s.SSL_get_fd(ssl);
    const int flags = fd >= 0 ? fcntl(fd, F_GETFL) : -1;
    if (flags < 0) return -1;
    const bool blocking = (flags & O_NONBLOCK) == 0;
    if (blocking && fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return -1;
    int result = -1;
    for (;;) {
        result = operation();
        if (result > 0) break;
        const int error = s.SSL_get_error(ssl, result);
        if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) break;
        if (!WaitReady(fd, error == SSL_ERROR_WANT_READ, deadline)) {
            result = -1;
            break;
        }
    }
    if (blocking) fcntl(fd, F_SETFL, flags);
    return result;
}

bool IsValidPort(std::string_view port) {
    if (port.empty()) return false;
    const char first = port.front();
    if ((first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z')) return true;
    unsigned long value = 0;
    for (char ch : port) {
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + static_cast<unsigned long>(ch - '0');
        if (value > 65535) return false;
    }
    return value >= 1;
}

}  // namespace TlsSocket
