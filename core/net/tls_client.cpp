#include "core/net/tls_client.h"

#include <arpa/inet.h>
#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/x509v3.h>

#include <string>

#include "core/net/tls_socket.h"

namespace {

bool IsIPv6Literal(const char* host) {
    in6_addr addr{};
    return inet_pton(AF_INET6, host, &addr) == 1;
}

// TCP connection of the connect BIO and the TLS handshake, together bounded by one deadline
// whatever the peer trickles; the socket is left blocking, with its read and write time-outs.
bool ConnectAndHandshake(BIO* sslBio, SSL* ssl) {
    BIO* tcp = BIO_next(sslBio);
    if (!tcp) return false;
    const TlsSocket::Deadline deadline = TlsSocket::StepDeadline();
    BIO_set_nbio(tcp, 1);
    while (BIO_do_connect(tcp) <= 0) {
        int fd = -1;
        if (!BIO_should_retry(tcp) || BIO_get_fd(tcp, &fd) <= 0 || fd < 0) return false;
        if (!TlsSocket::WaitReady(fd, false, deadline)) return false;
    }
    int fd = -1;
    if (BIO_get_fd(tcp, &fd) <= 0 || fd < 0) return false;
    if (TlsSocket::RunBounded(ssl, deadline, [ssl] { return SSL_do_handshake(ssl); }) <= 0) return false;
    BIO_set_nbio(tcp, 0);
    return BIO_socket_nbio(fd, 0) && TlsSocket::SetIoTimeouts(fd);
}

}  // namespace

void Client::Shutdown() {
    ssl = nullptr;
    if (connect_bio) {
        BIO_free_all(connect_bio);
        connect_bio = nullptr;
    }
    if (ctx) {
        SSL_CTX_free(ctx);
        ctx = nullptr;
    }
}

int Client::Init(const char* host, const char* port, const char* caFile) {
    Shutdown();
    ERR_clear_error();
    if (!host || !*host || !port || !*port) return MissingArgument;
    TlsSocket::IgnoreBrokenPipe();

    ctx = SSL_CTX_new(TLS_client_method());
    if (!ctx) return ContextFailed;
    auto fail = [](int status) {
        Shutdown();
        return status;
    };
    if (SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) != 1) return fail(ProtocolVersionFailed);
    int trusted = caFile ? SSL_CTX_load_verify_locations(ctx, caFile, nullptr) : SSL_CTX_set_default_verify_paths(ctx);
    if (trusted != 1) return fail(TrustAnchorsFailed);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);

    connect_bio = BIO_new_ssl_connect(ctx);
    if (!connect_bio) return fail(BioFailed);
    // An IPv6 literal needs brackets to keep its colons apart from the port.
    std::string target = IsIPv6Literal(host) ? std::string("[").append(host).append("]") : std::string(host);
    target.append(":").append(port);
    // A port out of range would be wrapped onto another one by name resolution.
    if (!TlsSocket::IsValidPort(port) || BIO_set_conn_hostname(connect_bio, target.c_str()) <= 0 ||
        BIO_get_ssl(connect_bio, &ssl) <= 0 || !ssl)
        return fail(TargetFailed);

    // An address literal must be in the certificate's IP entries and sends no server name.
    if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), host) != 1) {
        ERR_clear_error();
        if (SSL_set1_host(ssl, host) != 1 || SSL_set_tlsext_host_name(ssl, host) != 1) return fail(PeerNameFailed);
    }

    if (!ConnectAndHandshake(connect_bio, ssl)) return fail(ConnectFailed);
    return Connected;
}
