/*
 * Runs the host's network functions against real peers: openssl processes, bare sockets and a
 * proxy that slows traffic down. On the client side ConnectServer opens the one process-wide
 * connection, Client::ssl, which SendPack and ReceivePack then use, while FindServers and
 * PublishRequest connect, read a first message and close again by themselves. On the server side
 * PublishServer opens the listener, Listen accepts one peer and SSend writes to it. Both sides
 * keep global state, so the fixture shuts them down after each test.
 */
#include "runtime/host/host_network.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "certs.h"
#include "core/net/tls_client.h"
#include "core/net/tls_socket.h"
#include "ports.h"
#include "runtime/net/net_server.h"
#include "stale_error.h"
#include "trickle.h"

namespace {

using namespace KXAPIHost;
using netpeer::RaiseStaleError;
using netpeer::Server;
using netpeer::StaleErrorQueued;
using netpeer::StartServer;
using netpeer::TestCerts;

class HostNetworkTest : public ::testing::Test {
protected:
    void TearDown() override {
        Client::Shutdown();
        KXNetS::Shutdown();
    }
    static const char* Ca() { return TestCerts().ca.c_str(); }
    // The explicit length keeps zero bytes inside the text; building the string from the pointer
    // alone would cut "ab\0cd" to "ab".
    static std::string Bytes(const char* text, size_t n) { return std::string(text, n); }
};

TEST_F(HostNetworkTest, ReceivePackAgainstRealServer) {
    struct Case {
        const char* name;
        std::vector<std::string> serverOptions;
        std::function<void(Server&)> before;  // what the server does first
        uint64_t size;
        int expected;
        std::string text;  // the buffer as a C string afterwards
    };
    // One byte of the buffer is kept for the terminator: with size 4, "abcdefgh" arrives as "abc",
    // and size 1 has no room for data at all. An orderly end of the connection gives NetClosed,
    // while a dropped or silent one gives NetReadFailed.
    const std::vector<Case> cases{
        {"data", {}, [](Server& s) { s.process->Write("hello\n"); }, 256, NetOk, "hello\n"},
        {"bounded by the buffer", {}, [](Server& s) { s.process->Write("abcdefgh"); }, 4, NetOk, "abc"},
        {"zero byte inside", {}, [](Server& s) { s.process->Write(Bytes("ab\0cd", 5)); }, 256, NetOk, "ab"},
        {"buffer of one byte", {}, [](Server& s) { s.process->Write("x"); }, 1, NetBufferTooSmall, ""},
        {"clean close", {"-rev"}, [](Server&) { ASSERT_EQ(SendPack("CLOSE\n"), NetOk); }, 256, NetClosed, ""},
        {"connection dropped", {}, [](Server& s) { s.process->CloseInput(); }, 256, NetReadFailed, ""},
        {"silent server times out", {}, [](Server&) {}, 256, NetReadFailed, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = StartServer(TestCerts().good, c.serverOptions);
        ASSERT_EQ(ConnectServer("localhost", server.port.c_str(), Ca()), Client::Connected);
        // Runs after the connection is open, because the clean close case sends its own request
        // over it.
        c.before(server);
        // An error left by an earlier failure changes neither the result nor what the queue holds.
        RaiseStaleError();
        char buffer[256];
        // The filler shows up in the text comparison if ReceivePack leaves out the terminator. The
        // failing cases expect an empty string, so a failed read has to terminate the buffer too.
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(ReceivePack(buffer, c.size), c.expected);
        EXPECT_STREQ(buffer, c.text.c_str());
        // SSL_get_error also looks at the thread's error queue, so an old entry left there could
        // make a good read look like a failed one.
        EXPECT_FALSE(StaleErrorQueued());
    }
}

TEST_F(HostNetworkTest, ReceivePackReadsTheRestNextTime) {
    auto server = StartServer(TestCerts().good);
    ASSERT_EQ(ConnectServer("localhost", server.port.c_str(), Ca()), Client::Connected);
    server.process->Write("abcdef");
    // Room for three characters and the terminator, so "abcdef" needs at least two calls, such as
    // "abc" and "def". What did not fit the first time must not be lost.
    char buffer[4];
    std::string all;
    while (all.size() < 6 && ReceivePack(buffer, sizeof buffer) == NetOk) all += buffer;
    EXPECT_EQ(all, "abcdef");
}

TEST_F(HostNetworkTest, SendPackReachesTheServer) {
    auto server = StartServer(TestCerts().good);
    ASSERT_EQ(ConnectServer("::1", server.port.c_str(), Ca()), Client::Connected);
    // Empty and null texts count as sent, with nothing for the server to receive.
    EXPECT_EQ(SendPack(""), NetOk);
    EXPECT_EQ(SendPack(nullptr), NetOk);
    EXPECT_EQ(SendPack("move 1 2 3\n"), NetOk);
    EXPECT_TRUE(server.process->WaitFor("move 1 2 3\n"));

    server.process->CloseInput();
    server.process->Wait();
    int status = NetOk;
    // The first writes after the server has gone can still succeed, because the system accepts the
    // data before it learns that the peer is closed. The loop therefore goes on until a write
    // fails, for at most 100 tries.
    for (int i = 0; i < 100 && status == NetOk; ++i) status = SendPack("x");
    EXPECT_EQ(status, NetWriteFailed);
}

TEST_F(HostNetworkTest, CallsWithoutConnectionOrArguments) {
    char buffer[8] = "abc";
    EXPECT_EQ(SendPack("x"), NetNoConnection);
    EXPECT_EQ(ReceivePack(buffer, sizeof buffer), NetNoConnection);
    // A null buffer or a size of zero gives NetOk even with no connection, so the arguments are
    // looked at before the connection is.
    EXPECT_EQ(ReceivePack(nullptr, 8), NetOk);
    EXPECT_EQ(ReceivePack(buffer, 0), NetOk);
    // Unlike a failed read, a call without a connection leaves the buffer untouched.
    EXPECT_STREQ(buffer, "abc");

    // A null argument is refused without touching the open connection.
    auto server = StartServer(TestCerts().good);
    ASSERT_EQ(ConnectServer("localhost", server.port.c_str(), Ca()), Client::Connected);
    EXPECT_EQ(ConnectServer("localhost", server.port.c_str(), nullptr), Client::MissingArgument);
    EXPECT_EQ(ConnectServer(nullptr, server.port.c_str(), Ca()), Client::MissingArgument);
    EXPECT_NE(Client::ssl, nullptr);
    // An empty port is not null, so it gets past the first check. The result is the same
    // MissingArgument as above, but this time the open connection is gone afterwards.
    EXPECT_EQ(ConnectServer("localhost", "", Ca()), Client::MissingArgument);  // reaches Client::Init
    EXPECT_EQ(Client::ssl, nullptr);
    EXPECT_EQ(ConnectServer("localhost", netpeer::FreePort().c_str(), Ca()), Client::ConnectFailed);
}

TEST_F(HostNetworkTest, FirstMessageQueries) {
    // Longer than the 256 byte output, which takes 255 characters and the terminator.
    const std::string longList(300, 'x');
    struct Case {
        const char* name;
        std::string greeting;
        bool lobby;            // FindServers, else PublishRequest
        const char* expected;  // PublishRequest's expected text
        bool result;
        std::string out;  // FindServers' out as a C string
    };
    // The greeting has to match completely, so "hello\n" is not "hello", but the comparison ends
    // at a zero byte, so "ab\0cd" equals "ab". The silent server expects an empty text and still
    // gets false: a failed read must not pass as an empty greeting.
    const std::vector<Case> cases{
        {"server list", "lobby-a;lobby-b", true, nullptr, true, "lobby-a;lobby-b"},
        {"list bounded to 255 bytes", longList, true, nullptr, true, longList.substr(0, 255)},
        {"exact greeting", "hello\n", false, "hello\n", true, ""},
        {"greeting with a newline more", "hello\n", false, "hello", false, ""},
        {"greeting up to a zero byte", Bytes("ab\0cd", 5), false, "ab", true, ""},
        {"silent server", "", false, "", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = StartServer(TestCerts().good);
        server.process->Write(c.greeting);
        // Makes sure no connection is left from the case before, since the query has to open its
        // own.
        ASSERT_EQ(SendPack("x"), NetNoConnection);
        if (c.lobby) {
            LobbyPort = server.port;
            char out[256];
            EXPECT_EQ(FindServers(Ca(), "", out), c.result);
            EXPECT_EQ(std::string(out), c.out);
        } else {
            EXPECT_EQ(PublishRequest("localhost", server.port.c_str(), Ca(), c.expected), c.result);
        }
        // The query closed its connection; the server saw it go.
        EXPECT_EQ(Client::ssl, nullptr);
        EXPECT_TRUE(server.process->WaitFor("CONNECTION CLOSED"));
    }

    char out[256];
    // A port where nobody listens, so the queries below fail at connecting.
    LobbyPort = netpeer::FreePort();
    EXPECT_FALSE(FindServers(Ca(), "", out));
    EXPECT_FALSE(FindServers(Ca(), nullptr, out));
    EXPECT_FALSE(PublishRequest("localhost", netpeer::FreePort().c_str(), Ca(), "hello"));
    EXPECT_FALSE(PublishRequest("localhost", "1", Ca(), nullptr));
}

TEST_F(HostNetworkTest, PublishServerStatus) {
    const auto& c = TestCerts();
    // Holds its port for the whole test, which makes the address in use case fail to bind.
    netpeer::SilentListener taken;
    const std::string otherKey = c.dir + "/otherca.key";
    struct Case {
        const char* name;
        std::string address;
        const char* chain;
        const char* key;
        int expected;
    };
    // Cut to 16 bits, port 99999 would become 34463 and 65536 would become 0, so a server could
    // end up listening somewhere nobody asked for. Such addresses have to be refused instead.
    const std::vector<Case> cases{
        {"listening", netpeer::FreePort(), c.good.c_str(), c.key.c_str(), KXNetS::Listening},
        {"host and port", "127.0.0.1:" + netpeer::FreePort(), c.good.c_str(), c.key.c_str(), KXNetS::Listening},
        {"null argument", netpeer::FreePort(), nullptr, c.key.c_str(), KXNetS::MissingArgument},
        {"missing chain file", netpeer::FreePort(), "/nonexistent.pem", c.key.c_str(), KXNetS::CertificateFailed},
        {"key of another certificate", netpeer::FreePort(), c.good.c_str(), otherKey.c_str(),
         KXNetS::CertificateFailed},
        {"address in use", taken.Port(), c.good.c_str(), c.key.c_str(), KXNetS::BindFailed},
        // Ports that name resolution would wrap onto another one, or that name none.
        {"port past 65535", "127.0.0.1:99999", c.good.c_str(), c.key.c_str(), KXNetS::BindFailed},
        {"bare port past 65535", "65536", c.good.c_str(), c.key.c_str(), KXNetS::BindFailed},
        {"port 0", "127.0.0.1:0", c.good.c_str(), c.key.c_str(), KXNetS::BindFailed},
        {"signed port", "127.0.0.1:-1", c.good.c_str(), c.key.c_str(), KXNetS::BindFailed},
        {"no port", "127.0.0.1:", c.good.c_str(), c.key.c_str(), KXNetS::BindFailed},
    };
    for (const auto& pc : cases) {
        SCOPED_TRACE(pc.name);
        // Without this, the listener of an earlier case could still be there when accept_bio is
        // checked.
        KXNetS::Shutdown();
        EXPECT_EQ(PublishServer(pc.address.c_str(), pc.chain, pc.key), pc.expected);
        // The listener exists exactly when the result is Listening; a failed attempt leaves
        // nothing behind.
        EXPECT_EQ(KXNetS::accept_bio != nullptr, pc.expected == KXNetS::Listening);
    }
    // Publishing again on the same address replaces the first server.
    const std::string port = netpeer::FreePort();
    ASSERT_EQ(PublishServer(port.c_str(), c.good.c_str(), c.key.c_str()), KXNetS::Listening);
    EXPECT_EQ(PublishServer(port.c_str(), c.good.c_str(), c.key.c_str()), KXNetS::Listening);
}

TEST_F(HostNetworkTest, ServerSideDrivenByOpensslClient) {
    const auto& c = TestCerts();
    int status = -1;
    // With nothing published, Listen returns at once with status 1. The status pointer itself may
    // be null.
    EXPECT_EQ(Listen(&status), nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Listen(nullptr), nullptr);

    const std::string port = netpeer::FreePort();
    ASSERT_EQ(PublishServer(port.c_str(), c.good.c_str(), c.key.c_str()), KXNetS::Listening);
    {
        netpeer::Process client({"openssl", "s_client", "-connect", "localhost:" + port, "-CAfile", c.ca,
                                 "-verify_return_error", "-servername", "localhost"});
        // Accepts the waiting client and completes the handshake in one call. The client process
        // has to be started first, since Listen blocks this thread. The returned peer is an SSL
        // object that the caller has to free.
        void* peer = Listen(&status);
        ASSERT_EQ(status, 0);
        ASSERT_NE(peer, nullptr);
        EXPECT_EQ(SSend(peer, "welcome to the lobby\n"), NetOk);
        EXPECT_TRUE(client.WaitFor("welcome to the lobby\n"));
        // The client's own verdict on the certificate chain, checked against the test authority.
        EXPECT_NE(client.Output().find("Verify return code: 0 (ok)"), std::string::npos);
        EXPECT_EQ(SSend(peer, ""), NetOk);
        EXPECT_EQ(SSend(nullptr, "x"), NetOk);

        // A client that has gone away: the write fails, the process lives on.
        client.Kill();
        int sent = NetOk;
        // As with SendPack, the first writes to a vanished peer may still succeed, so this repeats
        // until one fails.
        for (int i = 0; i < 100 && sent == NetOk; ++i) sent = SSend(peer, "x");
        EXPECT_EQ(sent, NetWriteFailed);
        SSL_free(static_cast<SSL*>(peer));  // the host never closes peers; the test does
    }

    // Clients that never complete a handshake are refused, the silent one after the time-out.
    struct Failing {
        const char* name;
        std::function<void()> connect;
    };
    // The sockets stay open until all cases are done. Closing one early would turn the silent
    // client into one that hung up, and the time-out would not be tested.
    std::vector<int> sockets;
    // Lives outside the lambda so that the client is still running when Listen tries the
    // handshake.
    std::unique_ptr<netpeer::Process> oldClient;
    const std::vector<Failing> failing{
        {"plain text", [&] {
             int fd = netpeer::ConnectLoopback(port);
             // Stored before the assertion, so the socket is closed at the end even if the write
             // fails.
             sockets.push_back(fd);
             ASSERT_GT(write(fd, "GET / HTTP/1.0\r\n\r\n", 18), 0);
         }},
        {"silent", [&] { sockets.push_back(netpeer::ConnectLoopback(port)); }},
        {"TLS 1.1 only", [&] {
             // Current OpenSSL does not offer TLS 1.1 at its default security level, so the client
             // has to lower its own level to make the attempt at all.
             oldClient = std::make_unique<netpeer::Process>(std::vector<std::string>{
                 "openssl", "s_client", "-connect", "127.0.0.1:" + port, "-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"});
         }},
    };
    for (const auto& f : failing) {
        SCOPED_TRACE(f.name);
        f.connect();
        EXPECT_EQ(Listen(&status), nullptr);
        // A failed handshake gives status 5, unlike the 1 for having no server, and the listener
        // goes on to serve the next case.
        EXPECT_EQ(status, 5);
    }
    for (int fd : sockets) close(fd);
}

// A peer that sends a byte every few seconds is never silent for a whole read time-out; each
// step still ends within its time-out in total.
TEST_F(HostNetworkTest, TricklingPeersCannotStretchAStep) {
    using Clock = std::chrono::steady_clock;
    using netpeer::TrickleProxy;
    // The extra second allows for scheduling delays. A time-out that started again with each byte
    // would run far past this limit.
    const auto limit = std::chrono::seconds(TlsSocket::TimeoutSeconds + 1);
    const auto& c = TestCerts();
    {
        SCOPED_TRACE("the handshake of ConnectServer");
        auto server = StartServer(c.good);
        // With true as the last argument the proxy trickles from the start, so the handshake
        // itself is slowed down.
        TrickleProxy proxy(server.port, TrickleProxy::Direction::FromTarget, true);
        const auto start = Clock::now();
        EXPECT_EQ(ConnectServer("127.0.0.1", proxy.Port().c_str(), Ca()), Client::ConnectFailed);
        EXPECT_LT(Clock::now() - start, limit);
        EXPECT_EQ(Client::ssl, nullptr);
    }
    {
        SCOPED_TRACE("one ReceivePack");
        auto server = StartServer(c.good);
        // With false the traffic passes at full speed, so the connection can be made before
        // StartTrickling slows down what follows.
        TrickleProxy proxy(server.port, TrickleProxy::Direction::FromTarget, false);
        ASSERT_EQ(ConnectServer("127.0.0.1", proxy.Port().c_str(), Ca()), Client::Connected);
        proxy.StartTrickling();
        server.process->Write("a greeting that arrives one byte at a time\n");
        char buffer[256];
        const auto start = Clock::now();
        EXPECT_EQ(ReceivePack(buffer, sizeof buffer), NetReadFailed);
        EXPECT_LT(Clock::now() - start, limit);
        // TLS can decrypt a record only once it is complete, so the bytes that did arrive yield no
        // text and the buffer is left empty.
        EXPECT_STREQ(buffer, "");
    }
    {
        SCOPED_TRACE("the handshake of Listen");
        const std::string port = netpeer::FreePort();
        ASSERT_EQ(PublishServer(("127.0.0.1:" + port).c_str(), c.good.c_str(), c.key.c_str()), KXNetS::Listening);
        // Slows the other direction here: the client's bytes on their way to the listener under
        // test.
        TrickleProxy proxy(port, TrickleProxy::Direction::ToTarget, true);
        netpeer::Process client({"openssl", "s_client", "-connect", "127.0.0.1:" + proxy.Port(), "-CAfile", c.ca});
        ASSERT_TRUE(proxy.WaitConnected());  // the client waits in the backlog: the accept is immediate
        int status = -1;
        // The clock starts once the client is connected, so the measured time is the handshake and
        // not the start of the openssl process.
        const auto start = Clock::now();
        EXPECT_EQ(Listen(&status), nullptr);
        EXPECT_EQ(status, 5);
        EXPECT_LT(Clock::now() - start, limit);
    }
}

}  // namespace
