// Scalar conversions of JSON values for the project-file readers. They follow the JSON
// library's own conversions (booleans read as 0 or 1, integers keep their low bits, floats
// truncate toward zero) but are defined for every value, and they raise the library's
// type error 302 with its texts.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace jsonValue {

using json = nlohmann::json;

[[noreturn]] void ThrowTypeError(const std::string& text);       // type error 302
[[noreturn]] void ThrowOutOfRange(const std::string& text);      // out-of-range error 401
[[noreturn]] void ThrowValueUse(const json& value);              // type error 306 of value()
[[noreturn]] void ThrowNotNumber(const char* typeName);          // type error 302 for a non-number

// The same conversions for one number as a parser reports it, before any value is built.
float FloatOfReal(double value);  // out-of-range error 401 beyond the float range
inline float FloatOfInteger(int64_t value) { return static_cast<float>(value); }
inline float FloatOfUnsigned(uint64_t value) { return static_cast<float>(value); }
uint64_t BitsOfReal(double value);  // truncated toward zero, saturating at the 64-bit range

float ToFloat(const json& value);
int32_t ToInt32(const json& value);
uint32_t ToUint32(const json& value);
uint64_t ToUint64(const json& value);
bool ToBool(const json& value);
const std::string& ToString(const json& value);

// The member's value, or nullptr when the object lacks it (or is no object).
inline const json* Member(const json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

}  // namespace jsonValue
