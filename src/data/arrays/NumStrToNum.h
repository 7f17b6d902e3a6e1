// Reading a number from a long string at an offset, for compiled VI code:
// decimal, hexadecimal or octal integers, or a decimal floating-point number
// with the engine's decimal separator, stored as any numeric type.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"

// The forms read, by their numeric display codes.
enum NumStrMode : int32_t {
    kNumStrFloat = 1,
    kNumStrDecimal = 64,
    kNumStrHex = 66,
    kNumStrOctal = 67,
};

// Reads the number at offset off of s (a null handle is the empty string)
// and stores it at dst as numeric type code `type` (1 to 14). Integers are
// read in the width of the type (64 bits for 64-bit and floating-point
// types, else 32 bits fitted to the type), saturating; decimal reading takes
// no sign for unsigned types; hexadecimal and octal texts are unsigned
// readings. Gives the offset just past the number, or off, with dst left
// alone, when no number is there; -1, with dst left alone, for a null dst,
// an offset outside the string, another mode or another type code.
int32_t NumStrToNumWithBase(LStrHandle s, int32_t off, int32_t mode, int32_t type, void* dst);
