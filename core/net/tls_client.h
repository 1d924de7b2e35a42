// The one outgoing TLS connection of a program (TLS 1.2 or later, peer always verified).
// Callers exchange application bytes with SSL_read and SSL_write on Client::ssl.
#pragma once

#include <openssl/ssl.h>

class Client {
public:
    // Status codes of Init.
    enum Status : int {
        Connected = 0,
        MissingArgument = 1,
        ContextFailed = 2,
        ProtocolVersionFailed = 3,
        TrustAnchorsFailed = 4,
        BioFailed = 5,
        TargetFailed = 6,
        PeerNameFailed = 7,
        ConnectFailed = 8,
    };

    static inline SSL_CTX* ctx = nullptr;     // owned
    static inline BIO* connect_bio = nullptr; // owned; freeing the chain frees ssl
    static inline SSL* ssl = nullptr;         // inside connect_bio; null without a connection

    // Replaces any previous connection by one to host:port, verified against the PEM CA
    // file (null: the system's default trust store) and the host's name or IP address.
    // Connect and handshake together fail after TlsSocket::TimeoutSeconds, however the peer
    // trickles; a port out of 1..65535 is a bad target. Later blocking reads and writes on ssl
    // each wait at most that long for the next bytes. Returns a Status.
    static int Init(const char* host, const char* port, const char* caFile);

    // Closes the connection; safe to call repeatedly.
    static void Shutdown();
};
