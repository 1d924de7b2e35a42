// Free TCP ports chosen at run time, and a listener that never accepts.
#pragma once

#include <string>

namespace netpeer {

// A port that was free on all addresses a moment ago.
std::string FreePort();

// A loopback socket that listens but never accepts: the kernel completes the TCP
// handshake and then nothing more is ever said.
// A plain TCP connection to the loopback port; the caller closes the descriptor.
int ConnectLoopback(const std::string& port);

class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    const std::string& Port() const { return port_; }

private:
    int fd_ = -1;
    std::string port_;
};

}  // namespace netpeer
