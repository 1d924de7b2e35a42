// The player's TLS server for user modules: one listening address, clients accepted one
// at a time by the host's Listen call.
#pragma once

#include <openssl/ssl.h>

class KXNetS {
public:
    // Status codes of Init.
    enum Status : int {
        Listening = 0,
        MissingArgument = 1,
        ContextFailed = 2,
        CertificateFailed = 3,  // TLS 1.2 minimum, chain file, PEM key or key check
        BioFailed = 4,
        BindFailed = 5,         // also a port out of 1..65535
    };

    static inline SSL_CTX* ctx = nullptr;    // certificate chain and key; null without a server
    static inline BIO* accept_bio = nullptr; // listening socket; null without a server

    // Listens on address ("port" or "host:port") with the PEM certificate chain and key.
    // A server set up before is closed first, so its address can be bound again.
    static int Init(const char* address, const char* chainFile, const char* keyFile);

    // Closes the listener; peers already accepted stay open.
    static void Shutdown();
};
