// Connects the TLS client to a port of this machine where nothing listens and prints the status
// it gives, and whether libssl was in the process before: a test runs it with and without the
// library at hand. The program does not link OpenSSL.
#include <dlfcn.h>

#include <cstdio>

#include "core/net/tls_client.h"

int main() {
    void* before = dlopen("libssl.so.3", RTLD_NOW | RTLD_NOLOAD);
    const int status = Client::Init("127.0.0.1", "1", nullptr);
    std::printf("loaded before: %s, status %d\n", before ? "yes" : "no", status);
    Client::Shutdown();
    return 0;
}
