// Numeric display codes: a 16-bit number that names how a number is shown
// (decimal, unsigned, hexadecimal, octal, binary, fixed, exponential,
// engineering, SI prefix, relative or absolute time) and with what precision.
//
//   family   codes              shown as                precision
//   64..68   64..68             d u x o b               0
//   0        -63..0             fixed                   -code
//   1        1..63              exponential             code - 1
//   -100     -32768..-65        fixed, second family    code + 100
//   100      100..130           SI prefix               code - 100
//   131      131..162           engineering             code - 131
//   200      200..299           relative time           code - 200
//   512      512..16895         absolute time           code & 15
//
// An absolute-time code is 512 plus the time bits below.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class ZBSubString;

typedef int16_t KCode;

// Families (KCodeClass).
inline constexpr int32_t kKCodeFixed = 0;
inline constexpr int32_t kKCodeExp = 1;
inline constexpr int32_t kKCodeFixedAlt = -100;
inline constexpr int32_t kKCodeDec = 64;
inline constexpr int32_t kKCodeUDec = 65;
inline constexpr int32_t kKCodeHex = 66;
inline constexpr int32_t kKCodeOct = 67;
inline constexpr int32_t kKCodeBin = 68;
inline constexpr int32_t kKCodeSI = 100;
inline constexpr int32_t kKCodeEng = 131;
inline constexpr int32_t kKCodeRelTime = 200;
inline constexpr int32_t kKCodeAbsTime = 512;

// Bits of an absolute-time code (KCodeTimeBits).
inline constexpr int32_t kTimeDigitsMask = 0x000F;  // fraction-of-second digits
inline constexpr int32_t kTimeShowTime = 0x0010;
inline constexpr int32_t kTime24Hour = 0x0020;
inline constexpr int32_t kTimeShowSeconds = 0x0040;
inline constexpr int32_t kTimeShowDate = 0x0080;
inline constexpr int32_t kTimeDayFirst = 0x0100;
inline constexpr int32_t kTimeShowYear = 0x0200;
inline constexpr int32_t kTimeYearFirst = 0x0400;
inline constexpr int32_t kTimeFourDigitYear = 0x0800;
inline constexpr int32_t kTimeLocaleTime = 0x1000;
inline constexpr int32_t kTimeLocaleDate = 0x2000;

extern "C" {

// The family of a code; 0 (with a report) for a value of no family.
int32_t KCodeClass(KCode const* code);
// The precision within the family; 0 for families 64 to 68 and for non-codes.
int32_t KCodePrecision(KCode const* code);
// code - 512: the bits of an absolute-time code.
int32_t KCodeTimeBits(KCode const* code);

// Sets the precision within the code's family; returns the family.
int32_t SetPrec(KCode* code, int32_t precision);
// Moves the code to another family keeping its precision; returns the old family.
int32_t SetFormat(KCode* code, int32_t family);

// Reads an integer in the base of the code and stores it as typeCode. 1 when
// the number used all of the text but trailing spaces, else 0.
int32_t TextToNumByKCode(KCode const* code, char const* text, int32_t length, int32_t typeCode, void* value);

// Converts an absolute-time code between the older layout (two digit bits,
// flags two bits lower) and the current one; returns the code.
int32_t ConvertTimeKCodeLayout(KCode* code, int32_t toCurrent);

}  // extern "C"

// The format specifier of the code, replacing the text of out.
MgErr ToBase(KCode const* code, ZBSubString* out);
// The same into an existing long-string handle.
MgErr ToBase(KCode const* code, LStrHandle out);

// The absolute-time specifier ("%<...>T") for time bits.
MgErr KCodeToTimeFormat(int32_t bits, ZBSubString* out);

// Sets the code from the first specifier of a format, and info to
// (left-justified, zero-padded, width); returns the walk's last result code.
int32_t FormatInfo(KCode* code, ZBSubString const* format, int32_t info[3]);
// FormatInfo from -2, discarding the justification.
int32_t KCodeFromFormat(KCode* code, ZBSubString const* format);
// The code of a stored display format: "#", "g" and "_" are first turned into
// what a display code can hold.
int32_t KCodeFromDisplayFormat(ZBSubString const* format, KCode* code);
// Rewrites every "g" specifier of a valid format as "^e"; an invalid format
// becomes "%.2f".
MgErr MutateFormatString(ZBSubString* format);
// The first of "%H", "%M", "%I", "%S", "%X", "%c" found in the text, in that
// order of preference; null when there is none.
unsigned char const* FindTimeOfDayCode(ZBSubString const* text);
