// Texts crossing the module boundary.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace KXAPIHost {

// Size of the text buffers the host writes and the bound of names a module passes.
constexpr size_t kTextBufferSize = 256;
// Bound of a log message a module passes.
constexpr size_t kLogMessageLimit = 65536;

// The text when a terminating zero lies within the first limit bytes, else nothing.
std::optional<std::string_view> BoundedText(const char* text, size_t limit = kTextBufferSize);
// Writes at most 255 bytes of text into a 256-byte buffer and zero-fills the rest.
void CopyToBuffer(std::string_view text, char* out);

}  // namespace KXAPIHost
