/*
 * Carries arbitrary file bytes through a text field and back. ToField walks the bytes one UTF-8
 * sequence at a time and either copies the sequence or replaces each of its bytes with an escape
 * character; FromField makes the same walk and turns escapes back into bytes. The round trip holds
 * because escape characters already present in a file are themselves escaped, so an escape in
 * ToField's output always stands for one byte.
 */
#include "ide/field_text.h"

#include <cstdint>

namespace FieldText {
namespace {

// U+F700..U+F7FF stand for the bytes 0x00..0xFF.
constexpr uint32_t kByteBase = 0xF700;

bool IsEscape(uint32_t cp) { return cp >= kByteBase && cp <= kByteBase + 0xFF; }

// Escapes take the three-byte branch: byte 0xFF becomes U+F7FF, written as EF 9F BF.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one well-formed UTF-8 sequence at text[i]; returns its length, 0 when ill-formed.
size_t Decode(const std::string& text, size_t i, uint32_t& cp) {
    const auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
    const uint8_t lead = byte(i);
    size_t length;
    uint32_t min;
    if (lead < 0x80) {
        cp = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, cp = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - i < length) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates are
    // refused too.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

void AppendEscaped(std::string& out, const std::string& bytes, size_t from, size_t count) {
    for (size_t k = from; k < from + count; ++k) AppendUtf8(out, kByteBase + static_cast<uint8_t>(bytes[k]));
}

}  // namespace

std::string ToField(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        uint32_t cp = 0;
        const size_t length = Decode(bytes, i, cp);
        if (length == 0) {
            // Only one byte is consumed, so decoding resumes at the very next one: in E2 41 the E2
            // is escaped and the 41 stays a plain "A".
            AppendEscaped(out, bytes, i, 1);
            i += 1;
        } else if (cp == 0 || cp > 0xFFFF || IsEscape(cp)) {
            // A four-byte character becomes four escapes. A U+F741 from the file becomes three,
            // otherwise FromField would shrink it to the single byte 0x41.
            AppendEscaped(out, bytes, i, length);
            i += length;
        } else {
            out.append(bytes, i, length);
            i += length;
        }
    }
    return out;
}

std::string FromField(const std::string& field) {
    std::string out;
    out.reserve(field.size());
    size_t i = 0;
    while (i < field.size()) {
        uint32_t cp = 0;
        const size_t length = Decode(field, i, cp);
        if (length == 0) {
            out += field[i++];
        } else {
            if (IsEscape(cp))
                out += static_cast<char>(cp - kByteBase);
            else
                out.append(field, i, length);
            i += length;
        }
    }
    return out;
}

}  // namespace FieldText
