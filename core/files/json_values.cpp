/*
 * Converts single JSON scalars to C++ types by switching on the stored type and reading the value
 * in place, and throws the JSON library's own exception types where no conversion exists. Integer
 * conversions meet in one helper that yields a 64-bit pattern, which the 32-bit readers then cut
 * down. The functions share no state, so they may be called in any order. Helpers that take a
 * plain number or type name give a caller without a json value the same results and errors.
 */
#include "core/files/json_values.h"

#include <cmath>
#include <limits>

#include "core/scene/math.h"

namespace jsonValue {

namespace {

// Truncates toward zero; values beyond the 64-bit range saturate instead of being undefined.
int64_t TruncateToInt64(double value) {
    // The limits are 2^63 and -2^63, both exact as doubles. The first test includes equality
    // because 2^63 itself does not fit, while -2^63 does and goes through the cast.
    if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (value < -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

[[noreturn]] void NotNumber(const json& value) { ThrowNotNumber(value.type_name()); }

// The value as a 64-bit integer pattern: booleans 0 or 1, integers as they are, floats truncated.
uint64_t IntegerBits(const json& value) {
    switch (value.type()) {
        case json::value_t::boolean: return value.get_ref<const json::boolean_t&>() ? 1 : 0;
        case json::value_t::number_integer:
            return static_cast<uint64_t>(value.get_ref<const json::number_integer_t&>());
        case json::value_t::number_unsigned: return value.get_ref<const json::number_unsigned_t&>();
        case json::value_t::number_float:
            return BitsOfReal(value.get_ref<const json::number_float_t&>());
        default: NotNumber(value);
    }
}

}  // namespace

void ThrowNotNumber(const char* typeName) { ThrowTypeError(std::string("type must be number, but is ") + typeName); }

float FloatOfReal(double value) {
    // A double beyond the float range would become infinity, which no file can hold.
    const float narrowed = NarrowToFloat(value);
    // The test runs on the narrowed value, because 1e39 is finite as a double but lies above the
    // float maximum of about 3.4e38.
    if (!std::isfinite(narrowed)) ThrowOutOfRange("Number is outside the float range: " + json(value).dump());
    return narrowed;
}

uint64_t BitsOfReal(double value) { return static_cast<uint64_t>(TruncateToInt64(value)); }

void ThrowTypeError(const std::string& text) { throw json::type_error::create(302, text, nullptr); }

void ThrowOutOfRange(const std::string& text) { throw json::out_of_range::create(401, text, nullptr); }

void ThrowValueUse(const json& value) {
    throw json::type_error::create(306, std::string("cannot use value() with ") + value.type_name(), nullptr);
}

float ToFloat(const json& value) {
    switch (value.type()) {
        case json::value_t::boolean: return value.get_ref<const json::boolean_t&>() ? 1.0f : 0.0f;
        case json::value_t::number_integer: return FloatOfInteger(value.get_ref<const json::number_integer_t&>());
        case json::value_t::number_unsigned: return FloatOfUnsigned(value.get_ref<const json::number_unsigned_t&>());
        case json::value_t::number_float: return FloatOfReal(value.get_ref<const json::number_float_t&>());
        default: NotNumber(value);
    }
}

// Keeps the low 32 bits: 4294967295 gives -1, and the float 1e10 is first truncated to 10000000000
// and then gives 1410065408.
int32_t ToInt32(const json& value) { return static_cast<int32_t>(static_cast<uint32_t>(IntegerBits(value))); }

uint32_t ToUint32(const json& value) { return static_cast<uint32_t>(IntegerBits(value)); }

uint64_t ToUint64(const json& value) {
    if (value.is_number_float()) {
        const double d = value.get_ref<const json::number_float_t&>();
        // Floats from 2^63 upward are handled here because IntegerBits would saturate them at
        // 2^63-1. Smaller ones fall through, so -1.5 becomes -1 and wraps to 2^64-1.
        if (d >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
        if (d >= 9223372036854775808.0) return static_cast<uint64_t>(d);
    }
    return IntegerBits(value);
}

bool ToBool(const json& value) {
    if (!value.is_boolean()) ThrowTypeError(std::string("type must be boolean, but is ") + value.type_name());
    return value.get_ref<const json::boolean_t&>();
}

// The reference points into the given value, so it must not be used after that value is changed or
// destroyed.
const std::string& ToString(const json& value) {
    if (!value.is_string()) ThrowTypeError(std::string("type must be string, but is ") + value.type_name());
    return value.get_ref<const json::string_t&>();
}

}  // namespace jsonValue
