// Numbers of every numeric type as text, in the format a numeric display code
// names, and integers as digits in base 2, 8, 10 or 16.
//
// Every writer stays within the caller's buffer and NUL-terminates what it
// wrote; a text that does not fit is cut and reported. Hexadecimal digits are
// upper case, exponents have no leading zeros ("1.5E+2"), and NaN and the
// infinities are "NaN", "Inf" and "-Inf".
#pragma once

#include <cstdint>

#include "manager/format/KCode.h"
#include "manager/text/StringSupport.h"

// The exponent-state value that stands for "no unit prefix".
inline constexpr int32_t kNoPrefixExponent = 100;

// The SI prefixes and their powers of ten; writing uses 0 to 16.
inline constexpr int32_t kEngPrefixCount = 21;

extern "C" {

extern char const* const gEngPrefixStr[kEngPrefixCount];
extern int32_t const gEngPrefixExp[kEngPrefixCount];
// Digits an integer can need, by base (2, 8, 10, 16; other bases 0).
extern int32_t const gBuffSize32[17];
extern int32_t const gBuffSize64[17];

// NumToTextByType with the display code in the low 16 bits of code, the
// engine's decimal point and no exponent state.
int32_t NumToText(void const* value, int32_t typeCode, int32_t code, char* buffer, int32_t bufferLength);

// Writes the value at value (numeric type typeCode) as the display code says,
// with decimalSeparator for ".". exponentState (may be null) is an in/out
// unit-prefix power for the SI and engineering writers: the power is added to
// the value's own, and the power of the text is stored back instead of being
// written; past the prefixes the text's exponent holds the whole power and 0
// is stored back; 100 means none. Returns the length of the NUL-terminated text.
int32_t NumToTextByType(void const* value, int32_t typeCode, KCode const* code, char* buffer, int32_t bufferLength,
                        int32_t decimalSeparator, int32_t* exponentState);

// Base-10 NumToStr that reports a shortfall.
int32_t NumToDecStr(int32_t value, char* buffer, int32_t bufferLength);
int32_t UNumToDecStr(uint32_t value, char* buffer, int32_t bufferLength);

// The integer at value (typeCode) in base 2, 8, 10 or 16: the 64-bit forms for
// type codes 4 and 8, the 32-bit ones otherwise; signedFlag picks the signed
// form. Returns the text length.
int32_t IntToTextInBase(void const* value, char* buffer, int32_t bufferLength, int32_t base, int32_t signedFlag,
                        int32_t typeCode);

}  // extern "C"

// The digits of an integer in base 2, 8, 10 or 16; a "-" only for negative
// values of the signed forms in base 10. A buffer too small keeps the least
// significant digits. complete (may be null) receives 0 for a shortfall, else
// 1; without it, shortfalls are reported. Returns the text length.
int32_t NumToStr(int32_t value, char* buffer, int32_t bufferLength, int32_t base, uint8_t* complete);
int32_t NumToStr(uint32_t value, char* buffer, int32_t bufferLength, int32_t base, uint8_t* complete);
int32_t NumToStr(int64_t value, char* buffer, int32_t bufferLength, int32_t base, uint8_t* complete);
int32_t NumToStr(uint64_t value, char* buffer, int32_t bufferLength, int32_t base, uint8_t* complete);
