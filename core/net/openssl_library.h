// OpenSSL (libssl with its libcrypto), loaded by the first network step rather than at program
// start: a game that never connects never loads it. The header macros used here, which stand
// for ctrl calls, are functions of namespace tls.
#pragma once

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

struct OpenSslFunctions {
    decltype(&::ERR_clear_error) ERR_clear_error;
    decltype(&::TLS_client_method) TLS_client_method;
    decltype(&::TLS_server_method) TLS_server_method;
    decltype(&::SSL_CTX_new) SSL_CTX_new;
    decltype(&::SSL_CTX_free) SSL_CTX_free;
    decltype(&::SSL_CTX_ctrl) SSL_CTX_ctrl;
    decltype(&::SSL_CTX_load_verify_locations) SSL_CTX_load_verify_locations;
    decltype(&::SSL_CTX_set_default_verify_paths) SSL_CTX_set_default_verify_paths;
    decltype(&::SSL_CTX_set_verify) SSL_CTX_set_verify;
    decltype(&::SSL_CTX_use_certificate_chain_file) SSL_CTX_use_certificate_chain_file;
    decltype(&::SSL_CTX_use_PrivateKey_file) SSL_CTX_use_PrivateKey_file;
    decltype(&::SSL_CTX_check_private_key) SSL_CTX_check_private_key;
    decltype(&::SSL_new) SSL_new;
    decltype(&::SSL_free) SSL_free;
    decltype(&::SSL_ctrl) SSL_ctrl;
    decltype(&::SSL_set_bio) SSL_set_bio;
    decltype(&::SSL_get0_param) SSL_get0_param;
    decltype(&::SSL_set1_host) SSL_set1_host;
    decltype(&::SSL_do_handshake) SSL_do_handshake;
    decltype(&::SSL_accept) SSL_accept;
    decltype(&::SSL_read) SSL_read;
    decltype(&::SSL_write) SSL_write;
    decltype(&::SSL_pending) SSL_pending;
    decltype(&::SSL_get_error) SSL_get_error;
    decltype(&::SSL_get_fd) SSL_get_fd;
    decltype(&::SSL_get_rfd) SSL_get_rfd;
    decltype(&::X509_VERIFY_PARAM_set1_ip_asc) X509_VERIFY_PARAM_set1_ip_asc;
    decltype(&::BIO_new_ssl_connect) BIO_new_ssl_connect;
    decltype(&::BIO_new_accept) BIO_new_accept;
    decltype(&::BIO_next) BIO_next;
    decltype(&::BIO_pop) BIO_pop;
    decltype(&::BIO_free_all) BIO_free_all;
    decltype(&::BIO_ctrl) BIO_ctrl;
    decltype(&::BIO_test_flags) BIO_test_flags;
    decltype(&::BIO_socket_nbio) BIO_socket_nbio;
};

// Loads the library the first time; null when it cannot be loaded (reported once on standard
// error).
const OpenSslFunctions* LoadOpenSsl();

// The loaded library's functions: only where LoadOpenSsl has given them (a context, connection
// or server of it exists).
inline const OpenSslFunctions& Ssl() { return *LoadOpenSsl(); }

namespace tls {

// Empties the error queue, when the library is in the process at all (loaded by us or by a
// module that links it); otherwise there is none.
void ClearErrors();

// BIO_set_nbio, BIO_do_connect / BIO_do_accept, BIO_should_retry, BIO_get_fd,
// BIO_set_conn_hostname, BIO_get_ssl, BIO_set_bind_mode, SSL_set_tlsext_host_name and
// SSL_CTX_set_min_proto_version.
inline long SetNonBlocking(BIO* b, long on) { return Ssl().BIO_ctrl(b, BIO_C_SET_NBIO, on, nullptr); }
inline long DoHandshake(BIO* b) { return Ssl().BIO_ctrl(b, BIO_C_DO_STATE_MACHINE, 0, nullptr); }
inline bool ShouldRetry(BIO* b) { return Ssl().BIO_test_flags(b, BIO_FLAGS_SHOULD_RETRY) != 0; }
inline long GetFd(BIO* b, int* fd) { return Ssl().BIO_ctrl(b, BIO_C_GET_FD, 0, fd); }
inline long SetConnectTarget(BIO* b, const char* target) {
    return Ssl().BIO_ctrl(b, BIO_C_SET_CONNECT, 0, const_cast<char*>(target));
}
inline long GetSsl(BIO* b, SSL** ssl) { return Ssl().BIO_ctrl(b, BIO_C_GET_SSL, 0, ssl); }
inline long SetBindMode(BIO* b, long mode) { return Ssl().BIO_ctrl(b, BIO_C_SET_BIND_MODE, mode, nullptr); }
inline long SetServerName(SSL* s, const char* name) {
    return Ssl().SSL_ctrl(s, SSL_CTRL_SET_TLSEXT_HOSTNAME, TLSEXT_NAMETYPE_host_name, const_cast<char*>(name));
}
inline long SetMinimumVersion(SSL_CTX* c, long version) {
    return Ssl().SSL_CTX_ctrl(c, SSL_CTRL_SET_MIN_PROTO_VERSION, version, nullptr);
}

}  // namespace tls
