/*
 * Relays one connection on a background thread, with one pending buffer per direction. Each round
 * reads what has arrived and then sends: the full buffer normally, one byte per interval in the
 * trickled direction. The caller steers the thread only through atomic flags, and the destructor
 * stops and joins it before closing the listener.
 */
#include "trickle.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "ports.h"

namespace netpeer {

TrickleProxy::TrickleProxy(std::string targetPort, Direction trickled, bool fromStart,
                           std::chrono::milliseconds interval)
    : target_(std::move(targetPort)), trickled_(trickled), interval_(interval), trickling_(fromStart) {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    // Port 0 lets the kernel choose; getsockname reads the choice back.
    if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || listen(listen_, 1) != 0)
        throw std::runtime_error("trickle proxy listen");
    port_ = std::to_string(ntohs(addr.sin_port));
    // Started last, because Run uses the listening socket.
    thread_ = std::thread([this] { Run(); });
}

TrickleProxy::~TrickleProxy() {
    stop_ = true;
    thread_.join();
    close(listen_);
}

bool TrickleProxy::WaitConnected() const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!connected_ && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return connected_;
}

void TrickleProxy::Run() {
    pollfd waiting{listen_, POLLIN, 0};
    // Wakes every 50 ms to notice stop_ when no client comes.
    while (!stop_ && poll(&waiting, 1, 50) <= 0) {
    }
    if (stop_) return;
    const int client = accept(listen_, nullptr, nullptr);
    if (client < 0) return;
    const int target = ConnectLoopback(target_);
    connected_ = true;
    // [0]: client to target, [1]: target to client.
    const int from[2] = {client, target}, to[2] = {target, client};
    const size_t slow = trickled_ == Direction::ToTarget ? 0 : 1;
    std::string pending[2];
    // Already due, so the first trickled byte leaves without a delay.
    auto next = std::chrono::steady_clock::now();
    bool open[2] = {true, true};
    // Bytes still queued after both sides have ended keep the loop going until they are sent.
    while (!stop_ && (open[0] || open[1] || !pending[0].empty() || !pending[1].empty())) {
        pollfd p[2] = {{from[0], static_cast<short>(open[0] ? POLLIN : 0), 0},
                       {from[1], static_cast<short>(open[1] ? POLLIN : 0), 0}};
        // The 20 ms limit lets paced bytes and stop_ be handled while both sides are silent.
        poll(p, 2, 20);
        for (size_t i = 0; i < 2; ++i) {
            if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            char buffer[4096];
            const ssize_t n = read(from[i], buffer, sizeof buffer);
            if (n <= 0) open[i] = false;
            else pending[i].append(buffer, static_cast<size_t>(n));
        }
        for (size_t i = 0; i < 2; ++i) {
            if (pending[i].empty()) continue;
            size_t count = pending[i].size();
            // At the default 3 s, five queued bytes leave at about 0, 3, 6, 9 and 12 s. Counting
            // from now rather than from the old due time prevents a burst after a late round.
            if (i == slow && trickling_) {
                const auto now = std::chrono::steady_clock::now();
                if (now < next) continue;
                next = now + interval_;
                count = 1;
            }
            // MSG_NOSIGNAL turns a vanished peer into an error instead of SIGPIPE. A partial send
            // keeps the rest; a failed one drops the buffer so the loop can end.
            const ssize_t sent = send(to[i], pending[i].data(), count, MSG_NOSIGNAL);
            if (sent > 0) pending[i].erase(0, static_cast<size_t>(sent));
            else pending[i].clear();
        }
    }
    close(client);
    close(target);
}

}  // namespace netpeer
