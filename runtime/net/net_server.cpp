#include "runtime/net/net_server.h"

#include <openssl/bio.h>
#include <openssl/err.h>

#include <string_view>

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
        BIO_free_all(accept_bio);
        accept_bio = nullptr;
    }
    if (ctx) {
        SSL_CTX_free(ctx);
        ctx = nullptr;
    }
}

int KXNetS::Init(const char* address, const char* chainFile, const char* keyFile) {
    ERR_clear_error();
    if (!address || !chainFile || !keyFile) return MissingArgument;
    Shutdown();
    TlsSocket::IgnoreBrokenPipe();

    ctx = SSL_CTX_new(TLS_server_method());
    if (!ctx) return ContextFailed;
    if (SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) != 1 ||
        SSL_CTX_use_certificate_chain_file(ctx, chainFile) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, keyFile, SSL_FILETYPE_PEM) != 1 || SSL_CTX_check_private_key(ctx) != 1) {
        Shutdown();
        return CertificateFailed;
    }
    accept_bio = BIO_new_accept(address);
    if (!accept_bio) {
        Shutdown();
        return BioFailed;
    }
    // The first accept step creates, binds and listens without waiting for a client. A port out
    // of 1..65535 would be wrapped onto another one by name resolution.
    if (!TlsSocket::IsValidPort(AddressPort(address)) || BIO_set_bind_mode(accept_bio, BIO_BIND_REUSEADDR) <= 0 ||
        BIO_do_accept(accept_bio) <= 0) {
        Shutdown();
        return BindFailed;
    }
    return Listening;
}
