/*
 * Gets ports from the kernel by binding to port 0 and reading back the number. FreePort gives the
 * port up at once, while SilentListener keeps its socket bound and listening until destruction.
 */
#include "ports.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace netpeer {

namespace {

// A socket bound to a kernel-chosen port on all IPv6 and IPv4 addresses.
int BindAny(std::string& port) {
    int fd = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket");
    // With V6ONLY off the socket covers IPv4 too, so the chosen port is free in both families.
    int off = 0;
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
    sockaddr_in6 addr{};
    addr.sin6_family = AF_INET6;
    addr.sin6_addr = in6addr_any;
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        throw std::runtime_error("bind");
    }
    port = std::to_string(ntohs(addr.sin6_port));
    return fd;
}

}  // namespace

std::string FreePort() {
    std::string port;
    // Nothing reserves the port after this close, so callers must be ready to retry.
    close(BindAny(port));
    return port;
}

int ConnectLoopback(const std::string& port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // stoi throws when the port is not a number.
    addr.sin_port = htons(static_cast<uint16_t>(std::stoi(port)));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
        throw std::runtime_error("connect");
    return fd;
}

SilentListener::SilentListener() {
    fd_ = BindAny(port_);
    // Up to the backlog, clients connect without an accept.
    if (listen(fd_, 8) != 0) throw std::runtime_error("listen");
}

SilentListener::~SilentListener() { close(fd_); }

}  // namespace netpeer
