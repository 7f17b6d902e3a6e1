// Numbers read from text: saturating integer readers in bases 2 to 36, the
// extent of a number's text, SI-prefixed texts ("1.5 k") and numbers of any
// numeric type by display code, complex ones included ("3 +4 i", "2 arg 0").
//
// No reader looks beyond the length it is given. A reader that finds no
// number leaves the position where it was and gives 0.
#pragma once

#include <cstdint>

#include "manager/format/KCode.h"

extern "C" {

// Integers at *position (length bytes): spaces, one sign for the signed
// readers, then digits. The value saturates on overflow and is fitted to the
// numeric type code; *position moves past the digits.
int32_t DecStrToNum(char const** position, int32_t length, int32_t typeCode);
int32_t UDecStrToNum(char const** position, int32_t length, int32_t typeCode);
int32_t HexStrToNum(char const** position, int32_t length, int32_t typeCode);
int32_t OctStrToNum(char const** position, int32_t length, int32_t typeCode);
int32_t BinStrToNum(char const** position, int32_t length, int32_t typeCode);
// Any base 2 to 36, in 64 bits for type codes 4 and 8 and in 32 bits (then
// widened) otherwise. 1 when digits were read (and *value set), else 0.
int32_t RTStrToNum64(char const** position, int32_t length, int32_t typeCode, int32_t base, int32_t unsignedFlag,
                     int64_t* value);

// TextToNumEx with the display code in the low 16 bits of code and the
// engine's decimal point.
int32_t TextToNum(char const* text, int32_t length, int32_t typeCode, void* value, int32_t code);
// 1 when the text is a number of the type (by the display code) followed by
// nothing but spaces, else 0. value (may be null) receives what was read.
int32_t TextToNumEx(char const* text, int32_t length, int32_t typeCode, void* value, KCode const* code,
                    int32_t decimalSeparator);

// Just past the number's text at text (spaces, sign, spaces, "inf", unsigned
// "nan", or digits with a separator and an exponent); text when there is none.
char const* ScanNumberEnd(char const* text, int32_t length, int32_t decimalSeparator);
char const* ScanNumberEndDefault(char const* text, int32_t length);

// "1.5 k" as "1.5e+3": the length of the NUL-terminated rewrite, or 0 when the
// text is not a number with an SI prefix or out (outLength >= length + 4) has
// no room.
int32_t SIToSciText(char const* text, int32_t length, char* out, int32_t outLength, int32_t decimalSeparator);
// The same for each part of a complex text.
int32_t ComplexSIToSciText(char const* text, int32_t length, char* out, int32_t outLength,
                           int32_t decimalSeparator);

// A floating-point number at *position; 0.0 when there is none. With
// allowPrefix, a prefix right after the digits ("1.5k") scales the value.
double SciStrToDouble(char const** position, int32_t length, int32_t decimalSeparator, int32_t allowPrefix);
// SciStrToDouble stored as the type code in the low 16 bits of typeAndFlags
// (a nonzero high half allows prefixes); value is left alone when no number
// was read.
int32_t RTSciStrToNum(char const** position, int32_t length, int32_t useLocaleSeparator, int32_t typeAndFlags,
                      void* value);
int32_t SciStrToTypedNum(char const** position, int32_t length, int32_t typeAndFlags, void* value,
                         int32_t decimalSeparator);

}  // extern "C"
