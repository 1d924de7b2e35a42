/*
 * Builds a throwaway PKI by running openssl commands in a fresh folder, then starts s_server with
 * one of its certificates. The order is fixed: configuration and database files first, then the
 * CAs, then the server key and request, then the signed certificates. The first use of TestCerts
 * does all this, and later calls share the result until the process exits.
 */
#include "certs.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "ports.h"

namespace netpeer {

namespace {

// Needs at least two arguments, since the message quotes both, as in "failed: openssl req".
void MustRun(const std::vector<std::string>& argv) {
    if (!Run(argv)) throw std::runtime_error("failed: " + argv[0] + " " + argv[1]);
}

void MakeCa(const std::string& dir, const std::string& name) {
    // -nodes leaves the key unencrypted, so no step stops to ask for a passphrase.
    MustRun({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
             "-keyout", dir + "/" + name + ".key", "-out", dir + "/" + name + ".crt", "-subj", "/CN=" + name,
             "-days", "30", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
             "keyUsage=critical,keyCertSign,cRLSign"});
}

// Signs the server request with a CA; dates are openssl ca's -startdate/-enddate.
void Sign(const std::string& dir, const std::string& ca, const std::string& extensions, const std::string& out,
          const std::string& start, const std::string& end) {
    MustRun({"openssl", "ca", "-batch", "-notext", "-config", dir + "/ca.cnf", "-cert", dir + "/" + ca + ".crt",
             "-keyfile", dir + "/" + ca + ".key", "-in", dir + "/server.csr", "-out", dir + "/" + out,
             "-extensions", extensions, "-startdate", start, "-enddate", end});
}

Certs Make() {
    const char* tmp = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp overwrites the six X in place, so
    // pattern then holds the real folder name.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kx-certs-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
    const std::string dir = pattern;

    // openssl ca needs an existing database, even an empty one, and a serial file. Both CAs share
    // them, so the four certificates get serials 1000 to 1003. They also share the subject
    // CN=localhost, which unique_subject = no permits.
    std::ofstream(dir + "/index.txt").close();
    std::ofstream(dir + "/serial") << "1000\n";
    std::ofstream(dir + "/ca.cnf") << "[ca]\ndefault_ca = test\n"
                                      "[test]\ndatabase = " << dir << "/index.txt\nnew_certs_dir = " << dir
                                   << "\nserial = " << dir << "/serial\ndefault_md = sha256\n"
                                      "policy = any\nunique_subject = no\n"
                                      "[any]\ncommonName = supplied\n"
                                      "[good]\nsubjectAltName = DNS:localhost,IP:127.0.0.1,IP:::1\n"
                                      "[wrong]\nsubjectAltName = DNS:other.invalid,IP:10.9.9.9\n";
    MakeCa(dir, "ca");
    MakeCa(dir, "otherca");
    MustRun({"openssl", "req", "-new", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
             dir + "/server.key", "-out", dir + "/server.csr", "-subj", "/CN=localhost"});
    const std::string from = "20240101000000Z", to = "20990101000000Z";
    // All four come from one request and so fit one key; only the CA, the names or the dates
    // differ.
    Sign(dir, "ca", "good", "good.crt", from, to);
    Sign(dir, "ca", "wrong", "wrong.crt", from, to);
    Sign(dir, "ca", "good", "expired.crt", "20200101000000Z", "20200102000000Z");
    Sign(dir, "otherca", "good", "other.crt", from, to);
    // Filled by position: the order must match the fields of Certs, as swapped strings would still
    // compile.
    return {dir,
            dir + "/ca.crt",
            dir + "/otherca.crt",
            dir + "/server.key",
            dir + "/good.crt",
            dir + "/wrong.crt",
            dir + "/expired.crt",
            dir + "/other.crt"};
}

}  // namespace

const Certs& TestCerts() {
    struct Folder {
        Certs certs = Make();
        ~Folder() {
            std::error_code ignored;
            std::filesystem::remove_all(certs.dir, ignored);
        }
    };
    // Built on the first call and removed at exit; the error_code overload keeps the destructor
    // from throwing.
    static const Folder folder;
    return folder.certs;
}

Server StartServer(const std::string& cert, const std::vector<std::string>& extra) {
    // The port may be taken between choosing and binding it; then try another.
    for (int attempt = 0; attempt < 5; ++attempt) {
        Server server{FreePort(), nullptr};
        std::vector<std::string> argv{"openssl", "s_server", "-accept", server.port, "-cert", cert,
                                      "-key", TestCerts().key, "-naccept", "1"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        server.process = std::make_unique<Process>(argv);
        // False when the server exits early or stays silent for 20 s. Leaving the scope then kills
        // it before the next port is tried.
        if (server.process->WaitFor("ACCEPT")) return server;
    }
    throw std::runtime_error("openssl s_server does not start");
}

}  // namespace netpeer
