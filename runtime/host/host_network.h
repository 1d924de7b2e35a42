// Host calls of the module interface for TLS networking: a client side on the process's
// one Client connection and a server side on KXNetS. No context argument; data is raw
// bytes of C strings without framing. Every call blocks the main thread while it runs;
// connect, handshake, reads and writes each give up after TlsSocket::TimeoutSeconds.
#pragma once

#include <cstdint>
#include <string>

namespace KXAPIHost {

// Where FindServers reads the server list (settings of the player).
inline std::string LobbyAddress = "127.0.0.1";
inline std::string LobbyPort = "4433";

// Status codes of SendPack, ReceivePack and SSend.
enum NetStatus : int {
    NetOk = 0,
    NetNoConnection = 1,
    NetBufferTooSmall = 2,  // ReceivePack
    NetWriteFailed = 2,     // SendPack and SSend
    NetReadFailed = 3,
    NetClosed = 4,
};

// Client::Init's status, 0 to 8; 1 without doing anything when an argument is null.
int ConnectServer(const char* host, const char* port, const char* caFile);
// 0 sent (also for a null or empty text), 1 no connection, 2 write failed.
int SendPack(const char* text);
// One read of at most size - 1 bytes, terminated: 0 data, 1 no connection, 2 size 1,
// 3 read failed or timed out, 4 closed by the server; 0 for a null buffer or size 0.
int ReceivePack(char* buffer, uint64_t size);
// Reads the first message of the lobby server into out (256 bytes); the connection is
// closed afterwards.
bool FindServers(const char* caFile, const char* reserved, char* out);
// KXNetS::Init's status; 1 without doing anything when an argument is null.
int PublishServer(const char* acceptAddress, const char* chainFile, const char* keyFile);
// Accepts one client and completes the handshake; the peer (an SSL object) or null, with
// the status in *status.
void* Listen(int* status);
// 0 sent (also for a null peer or text, or an empty text), 2 write failed.
int SSend(void* peer, const char* text);
// True when the server's first message equals expected byte for byte.
bool PublishRequest(const char* host, const char* port, const char* caFile, const char* expected);

}  // namespace KXAPIHost
