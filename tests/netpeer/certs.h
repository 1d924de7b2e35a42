// Test certificates made with the openssl program, and openssl s_server as a peer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "process.h"

namespace netpeer {

struct Certs {
    std::string dir;
    std::string ca;          // test CA (PEM), the trust anchor of the tests
    std::string otherCa;     // a second CA that the tests do not trust
    std::string key;         // private key of every server certificate
    std::string good;        // localhost, 127.0.0.1 and ::1, signed by ca
    std::string wrongName;   // other.invalid and 10.9.9.9 only, signed by ca
    std::string expired;     // like good, valid in January 2020 only
    std::string otherSigned; // like good, signed by otherCa
};

// Made once per process in a fresh folder under the system's temporary folder.
const Certs& TestCerts();

struct Server {
    std::string port;
    std::unique_ptr<Process> process;  // stdin: text sent to the client; output: what it got
};

// openssl s_server for one connection on a free port with the certificate and key, plus
// extra options; returns once it accepts connections.
Server StartServer(const std::string& cert, const std::vector<std::string>& extra = {});

}  // namespace netpeer
