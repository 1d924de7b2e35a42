/*
 * Fills a table of function pointers from the shared library at run time and keeps the outcome for
 * the life of the process. The first LoadOpenSsl call does the work; later calls return the same
 * pointer, or the same null after a failure. ClearErrors reads g_loaded first, so that emptying
 * the queue does not itself bring the library in.
 */
#include "core/net/openssl_library.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <type_traits>

namespace {

// Atomic because ClearErrors may read it while another thread is still inside LoadOpenSsl's
// initializer.
std::atomic<bool> g_loaded{false};

}  // namespace

const OpenSslFunctions* LoadOpenSsl() {
    // Initialization of a local static runs once, and concurrent callers wait for it. A null
    // result is kept too, so a failed load is not retried.
    static const OpenSslFunctions* const functions = []() -> const OpenSslFunctions* {
        static OpenSslFunctions f;
        // libcrypto comes with libssl; its functions are found through libssl's handle.
        void* library = dlopen(KX_SSL_SONAME, RTLD_NOW | RTLD_LOCAL);
        // Holds the load error or, later, the first name not found; non-null turns the remaining
        // binds into no-ops, which also keeps dlerror's text valid until it is printed.
        const char* missing = library ? nullptr : dlerror();
        const auto bind = [&](auto& function, const char* name) {
            if (missing) return;
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
            if (!function) missing = name;
        };
// The member name doubles as the symbol looked up, so the two must be spelled alike.
#define KX_BIND(name) bind(f.name, #name)
        KX_BIND(ERR_clear_error);
        KX_BIND(TLS_client_method);
        KX_BIND(TLS_server_method);
        KX_BIND(SSL_CTX_new);
        KX_BIND(SSL_CTX_free);
        KX_BIND(SSL_CTX_ctrl);
        KX_BIND(SSL_CTX_load_verify_locations);
        KX_BIND(SSL_CTX_set_default_verify_paths);
        KX_BIND(SSL_CTX_set_verify);
        KX_BIND(SSL_CTX_use_certificate_chain_file);
        KX_BIND(SSL_CTX_use_PrivateKey_file);
        KX_BIND(SSL_CTX_check_private_key);
        KX_BIND(SSL_new);
        KX_BIND(SSL_free);
        KX_BIND(SSL_ctrl);
        KX_BIND(SSL_set_bio);
        KX_BIND(SSL_get0_param);
        KX_BIND(SSL_set1_host);
        KX_BIND(SSL_do_handshake);
        KX_BIND(SSL_accept);
        KX_BIND(SSL_read);
        KX_BIND(SSL_write);
        KX_BIND(SSL_pending);
        KX_BIND(SSL_get_error);
        KX_BIND(SSL_get_fd);
        KX_BIND(SSL_get_rfd);
        KX_BIND(X509_VERIFY_PARAM_set1_ip_asc);
        KX_BIND(BIO_new_ssl_connect);
        KX_BIND(BIO_new_accept);
        KX_BIND(BIO_next);
        KX_BIND(BIO_pop);
        KX_BIND(BIO_free_all);
        KX_BIND(BIO_ctrl);
        KX_BIND(BIO_test_flags);
        KX_BIND(BIO_socket_nbio);
#undef KX_BIND
        if (missing) {
            std::fprintf(stderr, "Cannot load %s: %s\n", KX_SSL_SONAME, missing);
            return nullptr;
        }
        // Set only once every pointer is bound.
        g_loaded = true;
        return &f;
    }();
    return functions;
}

namespace tls {

void ClearErrors() {
    if (!g_loaded) {
        // Loaded by nothing else either (a module may link it): there is no queue to empty.
        void* present = dlopen(KX_SSL_SONAME, RTLD_NOW | RTLD_NOLOAD);
        if (!present) return;
        // A successful RTLD_NOLOAD open still adds a reference, which is given back here.
        dlclose(present);
    }
    if (const OpenSslFunctions* s = LoadOpenSsl()) s->ERR_clear_error();
}

}  // namespace tls
