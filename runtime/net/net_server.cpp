#include "runtime/net/net_server.h"

#include <string_view>

#include "core/net/openssl_library.h"
#include "core/net/tls_socket.h"

namespace {

// The port of an accept address: "port", "host:port" or "[v6 address]:port".
std::string_view AddressPort(std::string_view address) {
    const size_t colon = address.rfind(':');
    return colon == std::string_view::npos ? address : address.substr(colon + 1);
}

}  // namespace

void KXNetS::Shutdown() {
    if (accept_bio) {
        Ssl().BIO_free_all(accept_bio);
        accept_bio = nullptr;
    }
    if (ctx) {
        Ssl().SSL_CTX_free(ctx);
        ctx = nullptr;
    }
}

int KXNetS::Init(const char* address, const char* chainFile, const char* keyFile) {
    tls::ClearErrors();
    if (!address || !chainFile || !keyFile) return MissingArgument;
    Shutdown();
    TlsSocket::IgnoreBrokenPipe();

    if (!LoadOpenSsl()) return ContextFailed;
    const OpenSslFunctions& s = Ssl();
    ctx = s.SSL_CTX_new(s.TLS_server_method());
    if (!ctx) return ContextFailed;
    if (tls::SetMinimumVersion(ctx, TLS1_2_VERSION) != 1 || s.SSL_CTX_use_certificate_chain_file(ctx, chainFile) != 1 ||
        s.SSL_CTX_use_PrivateKey_file(ctx, keyFile, SSL_FILETYPE_PEM) != 1 || s.SSL_CTX_check_private_key(ctx) != 1) {
        Shutdown();
        return CertificateFailed;
    }
    accept_bio = s.BIO_new_accept(address);
    if (!accept_bio) {
        Shutdown();
        return BioFailed;
    }
    // The first accept step creates, binds and listens without waiting for a client. A port out
    // of 1..65535 would be wrapped onto another one by name resolution.
    if (!TlsSocket::IsValidPort(AddressPort(address)) || tls::SetBindMode(accept_bio, BIO_BIND_REUSEADDR) <= 0 ||
        tls::DoHandshake(accept_bio) <= 0) {
        Shutdown();
        return BindFailed;
    }
    return Listening;
}
