/*
 * Calls the network slots of the host table from inside a loaded module, with real TLS peers at
 * the other end. The fixture builds the table and loads the module with it; each test then looks
 * up exported kxtest functions by name and checks both what they return and what the peer saw. The
 * client connection and the listening server are global to the process, so TearDown shuts both
 * down after each test.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "certs.h"
#include "core/net/tls_client.h"
#include "ports.h"
#include "runtime/host/host_context.h"
#include "runtime/host/host_network.h"
#include "runtime/host/host_table.h"
#include "runtime/host/module_loader.h"
#include "runtime/net/net_server.h"

namespace {

using netpeer::StartServer;
using netpeer::TestCerts;

// The net_cases module loaded with the player's host table.
class NetModuleTest : public ::testing::Test {
protected:
    void SetUp() override {
        table = KXAPIHost::BuildHostTable(context);
        ASSERT_TRUE(module.Load(KX_NET_CASES_MODULE, &table));
        // RTLD_NOLOAD gives a handle only if the library is already loaded, so the lookups reach
        // the very instance that received the table. The handle counts as a further reference,
        // which TearDown gives back before unloading.
        self = dlopen(KX_NET_CASES_MODULE, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(self, nullptr);
    }
    void TearDown() override {
        if (self) dlclose(self);
        module.Unload();
        Client::Shutdown();
        KXNetS::Shutdown();
    }
    // dlsym returns an untyped address and the cast checks nothing, so F has to match the exported
    // function's real signature.
    template <typename F>
    F Step(const char* name) {
        auto f = reinterpret_cast<F>(dlsym(self, name));
        EXPECT_NE(f, nullptr) << name;
        return f;
    }

    KXAPIHost::Context context;
    KXAPI_HostTable table{};
    KXAPI_Module module;
    void* self = nullptr;
    const char* ca = TestCerts().ca.c_str();
};

TEST_F(NetModuleTest, ClientSlots) {
    auto server = StartServer(TestCerts().good);
    server.process->Write("hello module\n");
    char out[256] = {};
    // Starting at -1 keeps a code the module did not fill in from passing as 0.
    int codes[3] = {-1, -1, -1};
    Step<void (*)(const char*, const char*, const char*, char*, uint64_t, int*)>("kxtest_client")(
        "localhost", server.port.c_str(), ca, out, sizeof out, codes);
    EXPECT_EQ(codes[0], 0);
    EXPECT_EQ(codes[1], 0);
    EXPECT_EQ(codes[2], 0);
    EXPECT_STREQ(out, "hello module\n");
    EXPECT_TRUE(server.process->WaitFor("hello from the module\n"));
    Client::Shutdown();

    auto lobby = StartServer(TestCerts().good);
    lobby.process->Write("10.0.0.7:5000;10.0.0.8:5000");
    // The lobby query takes its port from this global, so it has to be set before the call.
    KXAPIHost::LobbyPort = lobby.port;
    EXPECT_TRUE(Step<bool (*)(const char*, char*)>("kxtest_lobby")(ca, out));
    EXPECT_STREQ(out, "10.0.0.7:5000;10.0.0.8:5000");

    auto greeter = StartServer(TestCerts().good);
    greeter.process->Write("ready");
    EXPECT_TRUE(Step<bool (*)(const char*, const char*, const char*, const char*)>("kxtest_request")(
        "127.0.0.1", greeter.port.c_str(), ca, "ready"));
}

TEST_F(NetModuleTest, ServerSlotsWithOpensslClient) {
    const auto& c = TestCerts();
    const std::string port = netpeer::FreePort();
    ASSERT_EQ(Step<int (*)(const char*, const char*, const char*)>("kxtest_publish")(port.c_str(), c.good.c_str(),
                                                                                     c.key.c_str()),
              0);
    // Started only after publishing has succeeded, so the port is already listening and the client
    // can wait there until kxtest_serve accepts it.
    netpeer::Process client({"openssl", "s_client", "-connect", "127.0.0.1:" + port, "-CAfile", c.ca,
                             "-verify_return_error"});
    void* peer = nullptr;
    EXPECT_EQ(Step<int (*)(const char*, void**)>("kxtest_serve")("welcome, player two\n", &peer), 0);
    EXPECT_TRUE(client.WaitFor("welcome, player two\n"));
    SSL_free(static_cast<SSL*>(peer));  // the host never closes peers; the test does
}

}  // namespace
