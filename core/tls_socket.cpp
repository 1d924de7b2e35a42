/*
 * Keeps a vanished peer from ending the process and bounds blocking: SetIoTimeouts limits each
 * single receive or send, while WaitReady holds repeated polls to one absolute deadline.
 */
#include "core/tls_socket.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>

namespace TlsSocket {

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

bool WaitReady(int fd, bool forRead, std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    for (;;) {
        // Recomputed on each pass, so a poll interrupted by a signal resumes with only the time
        // left.
        auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, static_cast<short>(forRead ? POLLIN : POLLOUT), 0};
        int n = poll(&p, 1, static_cast<int>(left));
        // Hang-ups and errors count too, so true does not promise data.
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
}

}  // namespace TlsSocket
