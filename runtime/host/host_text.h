// Texts crossing the module boundary.
#pragma once

#include <cstddef>
#include <string_view>

namespace KXAPIHost {

// Size of the text buffers the host writes. Texts a module passes in may have any length.
constexpr size_t kTextBufferSize = 256;

// Writes at most 255 bytes of text into a 256-byte buffer and zero-fills the rest.
void CopyToBuffer(std::string_view text, char* out);

}  // namespace KXAPIHost
