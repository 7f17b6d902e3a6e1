// Numeric type codes: the low four bits name the kind (1 to 14); bit 0x10
// marks the attribute a kind can carry, an enumeration on the unsigned 8-,
// 16- and 32-bit integers (0x15 to 0x17) or units on the floating-point and
// complex kinds (0x19 to 0x1E).
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TD.h"

inline constexpr TDTypeCode kNumericAttributeBit = 0x10;

// A code whose low byte is 1 to 30.
constexpr bool IsNumericCode(TDTypeCode code) {
    TDTypeCode const low = code & 0xFF;
    return low >= 1 && low <= 30;
}

// The code with bit 0x10 cleared when its low byte is 1 to 30; other codes
// unchanged.
constexpr TDTypeCode NumericKind(TDTypeCode code) {
    return IsNumericCode(code) ? code & ~kNumericAttributeBit : code;
}

constexpr bool IsEnumCode(TDTypeCode code) {
    return code >= 0x15 && code <= 0x17;
}

constexpr bool IsUnitsCode(TDTypeCode code) {
    return code >= 0x19 && code <= 0x1E;
}

// Whether descriptors of the kind (a plain code) can carry the attribute.
constexpr bool KindCarriesEnum(TDTypeCode kind) {
    return kind >= 0x05 && kind <= 0x07;
}

constexpr bool KindCarriesUnits(TDTypeCode kind) {
    return kind >= 0x09 && kind <= 0x0E;
}

constexpr bool IsComplexKind(TDTypeCode kind) {
    return kind >= 0x0C && kind <= 0x0E;
}
