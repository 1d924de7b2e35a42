/*
 * Cuts texts to 255 bytes, so the fixed 256-byte buffer always ends in a zero.
 */
#include "runtime/host/host_text.h"

#include <cstring>

namespace KXAPIHost {

void CopyToBuffer(std::string_view text, char* out) {
    const size_t n = text.size() < kTextBufferSize - 1 ? text.size() : kTextBufferSize - 1;
    std::memcpy(out, text.data(), n);
    std::memset(out + n, 0, kTextBufferSize - n);
}

}  // namespace KXAPIHost
