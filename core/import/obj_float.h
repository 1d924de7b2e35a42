// Decimal text to float for the OBJ reader: the same value, end and error as std::from_chars
// (general format), with a quick path for the short plain decimals OBJ files are made of.
#pragma once

#include <charconv>
#include <cstdint>

namespace meshImport {

inline std::from_chars_result ParseFloat(const char* first, const char* last, float& out) {
    // Powers of ten that are exact in float (5^10 < 2^24).
    static constexpr float kPow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    const char* p = first;
    const bool negative = p != last && *p == '-';
    if (negative) ++p;
    uint64_t mantissa = 0;
    int64_t significant = 0;  // digits after leading zeros, counted up to 20
    int64_t exponent = 0;
    bool anyDigit = false;
    for (; p != last && *p >= '0' && *p <= '9'; ++p) {
        anyDigit = true;
        mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
        significant += mantissa != 0 && significant < 20;
    }
    if (p != last && *p == '.') {
        ++p;
        for (; p != last && *p >= '0' && *p <= '9'; ++p) {
            anyDigit = true;
            mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
            significant += mantissa != 0 && significant < 20;
            --exponent;
        }
    }
    // Exponents, infinities, NaNs, long mantissas and non-numbers take the full conversion.
    const bool exponentFollows = p != last && (*p == 'e' || *p == 'E');
    if (!anyDigit || significant > 19 || exponentFollows) return std::from_chars(first, last, out);
    if (mantissa == 0) {
        out = negative ? -0.0f : 0.0f;
        return {p, std::errc()};
    }
    while (mantissa % 10 == 0) mantissa /= 10, ++exponent;
    if (mantissa > (1u << 24) || exponent < -10 || exponent > 10) return std::from_chars(first, last, out);
    // Both operands are exact, so the one rounding of the product or quotient is the correct one.
    const float m = static_cast<float>(mantissa);
    const float value = exponent >= 0 ? m * kPow10[exponent] : m / kPow10[-exponent];
    out = negative ? -value : value;
    return {p, std::errc()};
}

}  // namespace meshImport
