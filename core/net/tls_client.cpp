#include "core/net/tls_client.h"

#include <arpa/inet.h>

#include <string>

#include "core/net/openssl_library.h"
#include "core/net/tls_socket.h"

namespace {

bool IsIPv6Literal(const char* host) {
    in6_addr addr{};
    return inet_pton(AF_INET6, host, &addr) == 1;
}

// TCP connection of the connect BIO and the TLS handshake, together bounded by one deadline
// whatever the peer trickles; the socket is left blocking, with its read and write time-outs.
bool ConnectAndHandshake(BIO* sslBio, SSL* ssl) {
    const OpenSslFunctions& s = Ssl();
    BIO* tcp = s.BIO_next(sslBio);
    if (!tcp) return false;
    const TlsSocket::Deadline deadline = TlsSocket::StepDeadline();
    tls::SetNonBlocking(tcp, 1);
    while (tls::DoHandshake(tcp) <= 0) {
        int fd = -1;
        if (!tls::ShouldRetry(tcp) || tls::GetFd(tcp, &fd) <= 0 || fd < 0) return false;
        if (!TlsSocket::WaitReady(fd, false, deadline)) return false;
    }
    int fd = -1;
    if (tls::GetFd(tcp, &fd) <= 0 || fd < 0) return false;
    if (TlsSocket::RunBounded(ssl, deadline, [&] { return s.SSL_do_handshake(ssl); }) <= 0) return false;
    tls::SetNonBlocking(tcp, 0);
    return s.BIO_socket_nbio(fd, 0) && TlsSocket::SetIoTimeouts(fd);
}

}  // namespace

void Client::Shutdown() {
    ssl = nullptr;
    if (connect_bio) {
        Ssl().BIO_free_all(connect_bio);
        connect_bio = nullptr;
    }
    if (ctx) {
        Ssl().SSL_CTX_free(ctx);
        ctx = nullptr;
    }
}

int Client::Init(const char* host, const char* port, const char* caFile) {
    Shutdown();
    tls::ClearErrors();
    if (!host || !*host || !port || !*port) return MissingArgument;
    TlsSocket::IgnoreBrokenPipe();

    if (!LoadOpenSsl()) return ContextFailed;
    const OpenSslFunctions& s = Ssl();
    ctx = s.SSL_CTX_new(s.TLS_client_method());
    if (!ctx) return ContextFailed;
    auto fail = [](int status) {
        Shutdown();
        return status;
    };
    if (tls::SetMinimumVersion(ctx, TLS1_2_VERSION) != 1) return fail(ProtocolVersionFailed);
    int trusted =
        caFile ? s.SSL_CTX_load_verify_locations(ctx, caFile, nullptr) : s.SSL_CTX_set_default_verify_paths(ctx);
    if (trusted != 1) return fail(TrustAnchorsFailed);
    s.SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);

    connect_bio = s.BIO_new_ssl_connect(ctx);
    if (!connect_bio) return fail(BioFailed);
    // An IPv6 literal needs brackets to keep its colons apart from the port.
    std::string target = IsIPv6Literal(host) ? std::string("[").append(host).append("]") : std::string(host);
    target.append(":").append(port);
    // A port out of range would be wrapped onto another one by name resolution.
    if (!TlsSocket::IsValidPort(port) || tls::SetConnectTarget(connect_bio, target.c_str()) <= 0 ||
        tls::GetSsl(connect_bio, &ssl) <= 0 || !ssl)
        return fail(TargetFailed);

    // An address literal must be in the certificate's IP entries and sends no server name.
    if (s.X509_VERIFY_PARAM_set1_ip_asc(s.SSL_get0_param(ssl), host) != 1) {
        s.ERR_clear_error();
        if (s.SSL_set1_host(ssl, host) != 1 || tls::SetServerName(ssl, host) != 1) return fail(PeerNameFailed);
    }

    if (!ConnectAndHandshake(connect_bio, ssl)) return fail(ConnectFailed);
    return Connected;
}
