// An OpenSSL error that no call of the engine raises, to show a call starts with an empty
// error queue and leaves only its own errors there.
#pragma once

#include <openssl/err.h>

namespace netpeer {

inline void RaiseStaleError() { ERR_raise(ERR_LIB_USER, 4711); }

// Drains the queue; true when the stale error was still in it.
inline bool StaleErrorQueued() {
    bool found = false;
    while (unsigned long e = ERR_get_error()) found = found || ERR_GET_LIB(e) == ERR_LIB_USER;
    return found;
}

}  // namespace netpeer
