/*
 * Holds one TLS listener in static members: Init builds the context first and the accept BIO
 * second, and Shutdown frees whichever of them exist. Failures after the context is created pass
 * through Shutdown, so both pointers are null again when Init reports them.
 */
#include "runtime/net_server.h"

#include <openssl/bio.h>
#include <openssl/err.h>

#include "core/tls_socket.h"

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
    // Errors left in this thread's OpenSSL queue would otherwise be read as errors of this call.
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
    // The first accept step creates, binds and listens without waiting for a client.
    if (BIO_set_bind_mode(accept_bio, BIO_BIND_REUSEADDR) <= 0 || BIO_do_accept(accept_bio) <= 0) {
        Shutdown();
        return BindFailed;
    }
    return Listening;
}
