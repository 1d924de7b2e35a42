/*
 * Turns shader entries and linked programs into single byte strings and back. Both layouts are a
 * magic text, then fields that carry their length in front, then an 8-byte checksum over all that
 * precedes it. Encoding and decoding must walk the fields in the same order, since nothing in the
 * bytes names them. The decoders fill local values and hand them over at the end, so a failed
 * decode leaves the caller's objects as they were.
 */
#include "core/render/shader_cache_entry.h"

namespace shaderCache {
namespace {

constexpr std::string_view kMagic = "KXSHADER1\n";
constexpr std::string_view kProgramMagic = "KXPROGRAM1\n";

// Lowest byte first whatever the host's byte order: 258 becomes 02 01 and six zero bytes.
void PutNumber(std::string& out, std::uint64_t value) {
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xff);
    out.append(bytes, 8);
}

void PutText(std::string& out, std::string_view text) {
    PutNumber(out, text.size());
    out.append(text);
}

// Reads the fields in order; every read checks that the bytes are there.
class Fields {
public:
    explicit Fields(std::string_view bytes) : rest_(bytes) {}
    bool Number(std::uint64_t& value) {
        if (rest_.size() < 8) return false;
        value = 0;
        for (int i = 0; i < 8; ++i) value |= static_cast<std::uint64_t>(static_cast<unsigned char>(rest_[i])) << (8 * i);
        rest_.remove_prefix(8);
        return true;
    }
    bool Text(std::string& text) {
        std::uint64_t size = 0;
        // Number has already removed the length, so size is compared with what follows it, and in
        // 64 bits, before the casts could shorten it.
        if (!Number(size) || size > rest_.size()) return false;
        text.assign(rest_.data(), static_cast<size_t>(size));
        rest_.remove_prefix(static_cast<size_t>(size));
        return true;
    }
    bool Done() const { return rest_.empty(); }

private:
    std::string_view rest_;
};

// The fingerprint is taken before PutNumber appends, so it covers the magic and the fields but not
// itself.
void Seal(std::string& out) { PutNumber(out, Fingerprint(out)); }

// The fields after the magic, when the bytes begin with it and end with the right checksum.
bool Opened(std::string_view bytes, std::string_view magic, std::string_view& fields) {
    // The length test keeps the subtraction below from wrapping and the magic from overlapping the
    // checksum.
    if (bytes.size() < magic.size() + 8 || bytes.substr(0, magic.size()) != magic) return false;
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    Fields sum(bytes.substr(body.size()));
    std::uint64_t expected = 0;
    if (!sum.Number(expected) || expected != Fingerprint(body)) return false;
    fields = body.substr(magic.size());
    return true;
}

}  // namespace

std::uint64_t Fingerprint(std::string_view bytes, std::uint64_t seed) {
    // The product wraps modulo 2^64. Empty input returns the seed, and passing one result as the
    // next seed equals hashing the joined bytes.
    std::uint64_t hash = seed;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

std::string Encode(const Entry& entry) {
    std::string out(kMagic);
    for (const std::string* text : {&entry.identity, &entry.stage, &entry.entryPoint, &entry.samplerSuffix,
                                    &entry.sourceName, &entry.source})
        PutText(out, *text);
    PutNumber(out, entry.includes.size());
    for (const auto& [path, text] : entry.includes) {
        PutText(out, path);
        PutText(out, text);
    }
    PutText(out, entry.glsl);
    Seal(out);
    return out;
}

bool Decode(std::string_view bytes, Entry& entry) {
    std::string_view body;
    if (!Opened(bytes, kMagic, body)) return false;
    Fields fields(body);
    Entry read;
    for (std::string* text : {&read.identity, &read.stage, &read.entryPoint, &read.samplerSuffix, &read.sourceName,
                              &read.source})
        if (!fields.Text(*text)) return false;
    std::uint64_t includes = 0;
    // An include takes at least its two 8-byte lengths, so a 160-byte body can hold no more than
    // 10. This bounds the resize before a false count can ask for huge memory.
    if (!fields.Number(includes) || includes > body.size() / 16) return false;
    read.includes.resize(static_cast<size_t>(includes));
    for (auto& [path, text] : read.includes)
        if (!fields.Text(path) || !fields.Text(text)) return false;
    // Bytes left over after the last field also make the entry invalid.
    if (!fields.Text(read.glsl) || !fields.Done()) return false;
    entry = std::move(read);
    return true;
}

std::string EncodeProgram(std::string_view key, std::string_view binary) {
    std::string out(kProgramMagic);
    PutText(out, key);
    PutText(out, binary);
    Seal(out);
    return out;
}

bool DecodeProgram(std::string_view bytes, std::string& key, std::string& binary) {
    std::string_view body;
    if (!Opened(bytes, kProgramMagic, body)) return false;
    Fields fields(body);
    std::string readKey, readBinary;
    if (!fields.Text(readKey) || !fields.Text(readBinary) || !fields.Done()) return false;
    key = std::move(readKey);
    binary = std::move(readBinary);
    return true;
}

}  // namespace shaderCache
