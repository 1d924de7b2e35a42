/*
 * Runs the TLS client against real server processes on local ports and checks which peers it
 * accepts, how data flows and how connections end. A typical test starts a server with a chosen
 * certificate, calls Client::Init, compares the returned code, then reads or writes through
 * Client::ssl directly. That connection state belongs to Client and not to a test object, so the
 * tests share it and the fixture shuts it down after each one. The server object has to stay in
 * scope for as long as the test talks to it.
 */
#include "core/net/tls_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "certs.h"
#include "core/net/tls_socket.h"
#include "ports.h"
#include "stale_error.h"

namespace {

using netpeer::StartServer;
using netpeer::TestCerts;

class TlsClientTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT as well, so no connection reaches the next test. Some tests have
    // already called Shutdown themselves, so a repeated call must do no harm.
    void TearDown() override { Client::Shutdown(); }
};

struct PeerCase {
    const char* name;
    std::string cert;                // certificate the server presents
    std::vector<std::string> extra;  // further s_server options
    const char* host;
    // Not owned: the string behind the pointer has to outlive the case.
    const char* caFile;              // null: the system's trust store
    int expected;
};

TEST_F(TlsClientTest, VerifiesThePeerAgainstRealServers) {
    const auto& c = TestCerts();
    // A named copy, because the cases below keep pointers into its characters until the loop ends.
    const std::string ca = c.ca;
    // The server presents the wrong certificate unless the client names "localhost" in SNI.
    const std::vector<std::string> sni{"-servername", "localhost", "-cert2", c.good, "-key2", c.key};
    // Each failing row breaks one thing, so its result points to one check. In the TLS 1.1 row,
    // SECLEVEL=0 lets the server use that version where OpenSSL's default level may rule it out,
    // which leaves the refusal to the client.
    const std::vector<PeerCase> cases{
        {"host name", c.good, {}, "localhost", ca.c_str(), Client::Connected},
        {"IPv4 literal", c.good, {}, "127.0.0.1", ca.c_str(), Client::Connected},
        {"IPv6 literal", c.good, {}, "::1", ca.c_str(), Client::Connected},
        {"server name sent", c.wrongName, sni, "localhost", ca.c_str(), Client::Connected},
        {"no server name for an address", c.wrongName, sni, "127.0.0.1", ca.c_str(), Client::ConnectFailed},
        {"wrong host name", c.wrongName, {}, "localhost", ca.c_str(), Client::ConnectFailed},
        {"wrong IPv4 address", c.wrongName, {}, "127.0.0.1", ca.c_str(), Client::ConnectFailed},
        {"wrong IPv6 address", c.wrongName, {}, "::1", ca.c_str(), Client::ConnectFailed},
        {"expired", c.expired, {}, "localhost", ca.c_str(), Client::ConnectFailed},
        {"unknown CA", c.otherSigned, {}, "localhost", ca.c_str(), Client::ConnectFailed},
        {"test CA not in the system store", c.good, {}, "localhost", nullptr, Client::ConnectFailed},
        {"TLS 1.1 only", c.good, {"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"}, "localhost", ca.c_str(),
         Client::ConnectFailed},
        {"missing CA file", c.good, {}, "localhost", "/nonexistent/ca.pem", Client::TrustAnchorsFailed},
    };
    for (const auto& pc : cases) {
        SCOPED_TRACE(pc.name);
        auto server = StartServer(pc.cert, pc.extra);
        // OpenSSL keeps a per-thread error queue that SSL_get_error also consults, so an old entry
        // can make a good connection look failed. Init has to cope with one and, as checked below,
        // leave none behind.
        netpeer::RaiseStaleError();
        EXPECT_EQ(Client::Init(pc.host, server.port.c_str(), pc.caFile), pc.expected);
        // Client::ssl doubles as the sign of a live connection: set after Connected, null after
        // any other result.
        EXPECT_EQ(Client::ssl != nullptr, pc.expected == Client::Connected);
        EXPECT_FALSE(netpeer::StaleErrorQueued());
        Client::Shutdown();
    }
}

TEST_F(TlsClientTest, ExchangesDataBothWays) {
    auto server = StartServer(TestCerts().good);
    ASSERT_EQ(Client::Init("localhost", server.port.c_str(), TestCerts().ca.c_str()), Client::Connected);

    server.process->Write("hello client\n");
    char buf[64] = {};
    int n = SSL_read(Client::ssl, buf, sizeof buf - 1);
    // Must be fatal: a negative n cast to size_t below would become a huge length.
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(buf, static_cast<size_t>(n)), "hello client\n");

    const std::string ping = "ping from client\n";
    ASSERT_EQ(SSL_write(Client::ssl, ping.data(), static_cast<int>(ping.size())), static_cast<int>(ping.size()));
    EXPECT_TRUE(server.process->WaitFor(ping));
}

TEST_F(TlsClientTest, PeerThatClosesDoesNotKillTheProcess) {
    auto server = StartServer(TestCerts().good);
    ASSERT_EQ(Client::Init("127.0.0.1", server.port.c_str(), TestCerts().ca.c_str()), Client::Connected);
    server.process->CloseInput();  // s_server drops the connection and exits
    // Waiting for the exit makes sure the peer is gone before the first write.
    server.process->Wait();

    // Writing to the closed socket fails (EPIPE) instead of raising SIGPIPE.
    bool failed = false;
    // The first writes can still succeed, because the kernel accepts the data before it learns
    // that the peer is gone. Hence up to 100 tries, ending at the first failure.
    for (int i = 0; i < 100 && !failed; ++i) failed = SSL_write(Client::ssl, "x", 1) <= 0;
    EXPECT_TRUE(failed);
}

TEST_F(TlsClientTest, PeerThatNeverAnswersTimesOut) {
    netpeer::SilentListener silent;
    // The handshake gets no reply, so Init has to give up by itself and leave no half-open
    // connection behind.
    EXPECT_EQ(Client::Init("127.0.0.1", silent.Port().c_str(), TestCerts().ca.c_str()), Client::ConnectFailed);
    EXPECT_EQ(Client::ssl, nullptr);

    // A connected server that sends nothing: the read gives up instead of blocking.
    auto server = StartServer(TestCerts().good);
    ASSERT_EQ(Client::Init("localhost", server.port.c_str(), TestCerts().ca.c_str()), Client::Connected);
    char buf[16];
    // Below zero, not just "no data": a connection closed cleanly by the peer would give 0.
    EXPECT_LT(SSL_read(Client::ssl, buf, sizeof buf), 0);
}

TEST_F(TlsClientTest, EveryInitEndsThePreviousConnection) {
    auto server = StartServer(TestCerts().good);
    ASSERT_EQ(Client::Init("localhost", server.port.c_str(), TestCerts().ca.c_str()), Client::Connected);
    // A host or port that is empty or null. Only the first row meets a live connection, and it
    // must be dropped even though no new one can be made. The later rows check that Init copes
    // with state already cleared.
    const struct {
        const char* host;
        const char* port;
        int expected;
    } missing[] = {{"localhost", "", 1}, {"", "1", 1}, {nullptr, "1", 1}, {"localhost", nullptr, 1}};
    for (const auto& m : missing) {
        EXPECT_EQ(Client::Init(m.host, m.port, TestCerts().ca.c_str()), m.expected);
        EXPECT_EQ(Client::ssl, nullptr);
        EXPECT_EQ(Client::connect_bio, nullptr);
        EXPECT_EQ(Client::ctx, nullptr);
    }
    // The server saw its connection end.
    EXPECT_TRUE(server.process->WaitFor("CONNECTION CLOSED"));
    // Nothing is open any more, so both calls test that Shutdown can be repeated.
    Client::Shutdown();
    Client::Shutdown();
    EXPECT_EQ(Client::ssl, nullptr);
}

TEST(TlsSocketPorts, OnlyPortsInRangeOrServiceNames) {
    for (const char* good : {"1", "443", "2001", "65535", "00080", "https"})
        EXPECT_TRUE(TlsSocket::IsValidPort(good)) << good;
    // 4294967297 is 2^32 + 1 and would pass as port 1 if cut to 32 bits. "+80" and " 80" are forms
    // that strtol would accept, and "8O" ends in a letter.
    for (const char* bad : {"", "0", "65536", "99999", "4294967297", "-1", "+80", " 80", "80 ", "8O"})
        EXPECT_FALSE(TlsSocket::IsValidPort(bad)) << bad;
}

TEST_F(TlsClientTest, PortOutOfRangeIsABadTarget) {
    // 99999 would otherwise be wrapped onto port 34463.
    for (const char* port : {"99999", "65536", "0", "-1"}) {
        // TargetFailed and not ConnectFailed: the port is refused as input, which a caller can
        // tell from a server that does not answer.
        EXPECT_EQ(Client::Init("127.0.0.1", port, TestCerts().ca.c_str()), Client::TargetFailed) << port;
        EXPECT_EQ(Client::ssl, nullptr);
    }
}

TEST_F(TlsClientTest, NothingListeningFails) {
    // The temporary port string lives until the end of the full expression, so its pointer stays
    // valid throughout Init.
    EXPECT_EQ(Client::Init("127.0.0.1", netpeer::FreePort().c_str(), TestCerts().ca.c_str()), Client::ConnectFailed);
    EXPECT_EQ(Client::Init("::1", netpeer::FreePort().c_str(), TestCerts().ca.c_str()), Client::ConnectFailed);
}

}  // namespace
