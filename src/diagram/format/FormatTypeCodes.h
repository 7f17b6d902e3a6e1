// The type codes the format and scan engines and the format checker sort
// values by.
#pragma once

#include <cstdint>

namespace fmtcode {

inline constexpr int32_t kBoolean = 0x21;
inline constexpr int32_t kString = 0x30;
inline constexpr int32_t kPath = 0x32;
inline constexpr int32_t kTag = 0x37;
inline constexpr int32_t kSubString = 0x3F;
inline constexpr int32_t kTimeStamp = 0x54;

// Numbers 1 to 30; the unit forms are the plain ones plus 0x10.
constexpr bool IsNumeric(int32_t code) { return code >= 1 && code <= 30; }
constexpr int32_t Plain(int32_t code) { return code & ~0x10; }
constexpr bool IsComplex(int32_t code) { return IsNumeric(code) && Plain(code) >= 12 && Plain(code) <= 14; }
constexpr bool IsEnum(int32_t code) { return code >= 21 && code <= 23; }
constexpr bool HasUnit(int32_t code) { return code >= 25 && code <= 30; }
constexpr bool IsRefnumTag(int32_t code) { return code >= 0x70 && code <= 0x7F; }
// Strings, tags and substrings: their bytes are their text.
constexpr bool IsStringLike(int32_t code) { return code == kString || code == kTag || code == kSubString; }
constexpr bool IsTextLike(int32_t code) { return IsStringLike(code) || code == kPath || IsRefnumTag(code); }

}  // namespace fmtcode
