#include "runtime/host_text.h"

#include <cstring>

namespace KXAPIHost {

std::optional<std::string_view> BoundedText(const char* text, size_t limit) {
    if (!text) return std::nullopt;
    const size_t length = strnlen(text, limit);
    if (length == limit) return std::nullopt;
    return std::string_view(text, length);
}

void CopyToBuffer(std::string_view text, char* out) {
    const size_t n = text.size() < kTextBufferSize - 1 ? text.size() : kTextBufferSize - 1;
    std::memcpy(out, text.data(), n);
    std::memset(out + n, 0, kTextBufferSize - n);
}

}  // namespace KXAPIHost
