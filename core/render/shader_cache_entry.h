// The stored forms of one translated shader (everything the translation depended on and its
// GLSL) and of one linked program (its key and the driver's binary), each with a checksum over
// all of it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace shaderCache {

struct Entry {
    std::string identity;  // gfx::TranslatorIdentity()
    std::string stage;
    std::string entryPoint;
    std::string samplerSuffix;
    std::string sourceName;
    std::string source;
    std::vector<std::pair<std::string, std::string>> includes;  // path as read, text
    std::string glsl;
};

std::string Encode(const Entry& entry);
// False for anything that is not a whole, intact encoding (cut, damaged, other format).
bool Decode(std::string_view bytes, Entry& entry);

std::string EncodeProgram(std::string_view key, std::string_view binary);
bool DecodeProgram(std::string_view bytes, std::string& key, std::string& binary);

// 64-bit FNV-1a.
std::uint64_t Fingerprint(std::string_view bytes, std::uint64_t seed = 14695981039346656037ull);

}  // namespace shaderCache
