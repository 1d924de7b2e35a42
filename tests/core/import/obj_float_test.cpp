// The OBJ float parser against the standard conversion: same value bits, same end, same error.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>

#include "core/import/obj_float.h"

namespace {

// Runs both parsers over the same range and compares error code, stop position and value. The text
// is added to each message because the callers loop over many inputs.
void ExpectSameAsStandard(const std::string& text) {
    const char* first = text.data();
    const char* last = first + text.size();
    float ours = 12345.0f, standard = 12345.0f;  // both keep this when the conversion fails
    const auto a = meshImport::ParseFloat(first, last, ours);
    const auto b = std::from_chars(first, last, standard);
    EXPECT_EQ(a.ec, b.ec) << text;
    EXPECT_EQ(a.ptr - first, b.ptr - first) << text;
    // Comparing bits and not floats tells -0 from 0, and lets two equal NaN patterns match where
    // == would fail.
    uint32_t oursBits, standardBits;
    std::memcpy(&oursBits, &ours, 4);
    std::memcpy(&standardBits, &standard, 4);
    EXPECT_EQ(oursBits, standardBits) << text;
}

TEST(ObjFloat, MatchesStandardConversion) {
    // Includes rounding ties: 16777217 lies halfway between two floats and goes to the even one,
    // 16777216.
    const char* cases[] = {
        "0", "-0", "0.000000", "-0.000000", "1", "-1", "1.", "-1.", ".5", "-.5", ".", "-", "-.", "", "x", "+1",
        "1.5x", "1.2.3", "007.250", "0.1", "0.2", "0.3", "3.4028235", "16777216", "16777217", "16777218",
        "167772170", "0.16777217", "1e5", "1E-5", "1e", "1e+", "2.5e-3x", "inf", "-inf", "infinity", "nan",
        "nan(1)", "NaN", "1e39", "1e-50", "123456789012345678901234567890", "0.00000000000000000000000000001",
        "9999999999", "99999999999", "0.0000000001", "0.00000000001", "1000000000", "10000000000",
        "100000000000", "12345678.9", "1.23456789", "8388608.5", "8388609.5", "0.5000000000000000000001",
    };
    for (const char* text : cases) ExpectSameAsStandard(text);
}

TEST(ObjFloat, MatchesStandardOnRandomDecimals) {
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(11);
    for (int n = 0; n < 200000; ++n) {
        std::string text;
        if (rng() % 4 == 0) text += '-';
        // Both counts run from 0 to 11, so texts without any digit, such as "-" or ".", occur too.
        const int whole = static_cast<int>(rng() % 12), fraction = static_cast<int>(rng() % 12);
        for (int i = 0; i < whole; ++i) text += static_cast<char>('0' + rng() % 10);
        if (fraction > 0 || rng() % 8 == 0) text += '.';
        for (int i = 0; i < fraction; ++i) text += static_cast<char>('0' + (rng() % 3 == 0 ? 0 : rng() % 10));
        if (rng() % 16 == 0) text += "e-7";
        // Parsing must stop at the space and leave the second number alone.
        text += " 1";
        ExpectSameAsStandard(text);
    }
}

}  // namespace
