/*
 * Lets a module exchange plain text over TLS, as a client and as a server. The client calls share
 * the single connection held in Client, while the server calls start from the listening state in
 * KXNetS and then work on the peer that Listen returns. ConnectServer has to succeed before
 * SendPack or ReceivePack, and PublishServer before Listen. FindServers and PublishRequest open
 * and close the client connection themselves. Sending and receiving both go through WriteAll and
 * ReadOnce, which bound the time a peer can take.
 */
#include "runtime/host/host_network.h"

#include <climits>
#include <cstring>

#include "core/net/openssl_library.h"
#include "core/net/tls_client.h"
#include "core/net/tls_socket.h"
#include "runtime/net/net_server.h"

namespace KXAPIHost {

namespace {

// Listen status codes.
enum ListenStatus : int {
    Accepted = 0,
    NoServer = 1,
    AcceptFailed = 2,
    SslFailed = 3,
    NoConnection = 4,
    HandshakeFailed = 5,
};

// Writes the whole text, INT_MAX bytes at a time at most, within one step's time-out.
int WriteAll(SSL* ssl, const char* text) {
    // One deadline covers the whole text, so a peer that drains it slowly does not gain fresh time
    // with each chunk.
    const TlsSocket::Deadline deadline = TlsSocket::StepDeadline();
    size_t left = std::strlen(text);
    while (left > 0) {
        const int chunk = left > INT_MAX ? INT_MAX : static_cast<int>(left);
        tls::ClearErrors();
        const int n = TlsSocket::RunBounded(ssl, deadline, [&] { return Ssl().SSL_write(ssl, text, chunk); });
        if (n <= 0) {
            (void)Ssl().SSL_get_error(ssl, n);
            return NetWriteFailed;
        }
        // Only the bytes reported as written are skipped, and the loop goes on with the rest.
        text += n;
        left -= static_cast<size_t>(n);
    }
    return NetOk;
}

// One read of at most size - 1 bytes (size >= 2) within one step's time-out, always terminated.
int ReadOnce(SSL* ssl, char* buffer, uint64_t size) {
    // One byte is kept for the terminator: size 256 reads at most 255 bytes, so buffer[n] is at
    // most buffer[255].
    const uint64_t room = size - 1;
    const int want = room > INT_MAX ? INT_MAX : static_cast<int>(room);
    tls::ClearErrors();
    const int n =
        TlsSocket::RunBounded(ssl, TlsSocket::StepDeadline(), [&] { return Ssl().SSL_read(ssl, buffer, want); });
    if (n > 0) {
        buffer[n] = 0;
        return NetOk;
    }
    buffer[0] = 0;
    // Only an orderly TLS close counts as closed; a time-out or a dropped connection is a failed
    // read.
    return Ssl().SSL_get_error(ssl, n) == SSL_ERROR_ZERO_RETURN ? NetClosed : NetReadFailed;
}

// Connects, reads the server's first message into out (256 bytes) and disconnects.
bool ReadGreeting(const char* host, const char* port, const char* caFile, char* out) {
    // Works on the shared Client connection, not on one of its own.
    if (Client::Init(host, port, caFile) != Client::Connected) return false;
    const bool ok = ReadOnce(Client::ssl, out, 256) == NetOk;
    Client::Shutdown();
    return ok;
}

}  // namespace

// Every call starts with an empty OpenSSL error queue, so what it leaves there is its own.

int ConnectServer(const char* host, const char* port, const char* caFile) {
    tls::ClearErrors();
    if (!host || !port || !caFile) return Client::MissingArgument;
    return Client::Init(host, port, caFile);
}

int SendPack(const char* text) {
    tls::ClearErrors();
    // The connection is checked before the text, so a null text without a connection still reports
    // NetNoConnection.
    if (!Client::ssl) return NetNoConnection;
    if (!text) return NetOk;
    return WriteAll(Client::ssl, text);
}

int ReceivePack(char* buffer, uint64_t size) {
    tls::ClearErrors();
    if (!buffer || size == 0) return NetOk;
    if (!Client::ssl) return NetNoConnection;
    // A single byte has room for the terminator only, so nothing could be read into it.
    if (size == 1) {
        buffer[0] = 0;
        return NetBufferTooSmall;
    }
    return ReadOnce(Client::ssl, buffer, size);
}

// The reserved argument must not be null, though its content is not used.
bool FindServers(const char* caFile, const char* reserved, char* out) {
    tls::ClearErrors();
    if (!caFile || !reserved || !out) return false;
    return ReadGreeting(LobbyAddress.c_str(), LobbyPort.c_str(), caFile, out);
}

int PublishServer(const char* acceptAddress, const char* chainFile, const char* keyFile) {
    tls::ClearErrors();
    if (!acceptAddress || !chainFile || !keyFile) return KXNetS::MissingArgument;
    return KXNetS::Init(acceptAddress, chainFile, keyFile);
}

void* Listen(int* status) {
    tls::ClearErrors();
    if (!status) return nullptr;
    if (!KXNetS::ctx || !KXNetS::accept_bio) {
        *status = NoServer;
        return nullptr;
    }
    const OpenSslFunctions& s = Ssl();
    // On an accept BIO this call waits for a client and chains the new connection behind
    // accept_bio.
    if (tls::DoHandshake(KXNetS::accept_bio) <= 0) {
        *status = AcceptFailed;
        return nullptr;
    }
    // Unchains the connection, which leaves accept_bio free to take the next client.
    BIO* connection = s.BIO_pop(KXNetS::accept_bio);
    if (!connection) {
        *status = NoConnection;
        return nullptr;
    }
    SSL* ssl = s.SSL_new(KXNetS::ctx);
    if (!ssl) {
        // The SSL object does not own the connection yet, so it has to be freed by hand here.
        s.BIO_free_all(connection);
        *status = SslFailed;
        return nullptr;
    }
    // A client that connects and then says nothing, or trickles, must not hold the player.
    int fd = -1;
    if (tls::GetFd(connection, &fd) > 0 && fd >= 0) TlsSocket::SetIoTimeouts(fd);
    // One BIO serves both directions, and from here on the SSL object owns it.
    s.SSL_set_bio(ssl, connection, connection);
    if (TlsSocket::RunBounded(ssl, TlsSocket::StepDeadline(), [&] { return s.SSL_accept(ssl); }) <= 0) {
        s.SSL_free(ssl);  // closes the connection too
        *status = HandshakeFailed;
        return nullptr;
    }
    *status = Accepted;
    return ssl;
}

// The peer must be a pointer that Listen returned, as it is cast back to SSL without a check.
int SSend(void* peer, const char* text) {
    tls::ClearErrors();
    if (!peer || !text) return NetOk;
    return WriteAll(static_cast<SSL*>(peer), text);
}

bool PublishRequest(const char* host, const char* port, const char* caFile, const char* expected) {
    tls::ClearErrors();
    if (!host || !port || !caFile || !expected) return false;
    char received[256] = {};
    // The greeting is cut at 255 bytes, so a longer expected text can never match.
    return ReadGreeting(host, port, caFile, received) && std::strcmp(received, expected) == 0;
}

}  // namespace KXAPIHost
