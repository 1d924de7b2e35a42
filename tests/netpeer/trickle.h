// A loopback proxy that passes one connection to a target port and lets the bytes of one
// direction through one at a time, a few seconds apart: a peer that is never silent long
// enough for a per-read time-out and never done either.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace netpeer {

class TrickleProxy {
public:
    enum class Direction { FromTarget, ToTarget };

    // Listens on a free loopback port; trickles the given direction from the first byte when
    // fromStart, else only after StartTrickling.
    TrickleProxy(std::string targetPort, Direction trickled, bool fromStart,
                 std::chrono::milliseconds interval = std::chrono::seconds(3));
    ~TrickleProxy();
    TrickleProxy(const TrickleProxy&) = delete;
    TrickleProxy& operator=(const TrickleProxy&) = delete;

    const std::string& Port() const { return port_; }
    void StartTrickling() { trickling_ = true; }
    // Waits until a client came and the proxy reached the target; false after 20 s (a guard
    // against a hanging test, not a timing check).
    bool WaitConnected() const;

private:
    void Run();

    std::string target_;
    std::string port_;
    Direction trickled_;
    std::chrono::milliseconds interval_;
    int listen_ = -1;
    std::atomic<bool> trickling_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> connected_{false};
    std::thread thread_;
};

}  // namespace netpeer
