// Unit texts ("km/h", "degF", "kg m s^-2") read into conversions to base
// units, and conversions of values between a unit text and the units of
// their type.
#pragma once

#include <cstdint>

#include "diagram/format/UnitTable.h"

// Unit parser results.
enum UnitParseError : int16_t {
    kUnitOK = 0,
    kUnitOffsetPower = 1,    // a unit with an offset raised to a power
    kUnitBadNumber = 2,      // bad or missing number
    kUnitUnexpectedEnd = 3,  // the text ends where a unit was due
    kUnitNoExponent = 4,     // "^" without an exponent
    kUnitUnknown = 5,        // unknown unit, misplaced "/" or prefix not allowed
    kUnitBadPlaceholder = 6, // "$n" outside 1 to 9; a stream write error
    kUnitNotAllowed = 7      // an operator or number in user text
};

// Reads the unit text from *cursor to end into *out and leaves *cursor where
// reading stopped. definitionMode (only while the table is built) allows the
// operators "*", "/", "+" and "-" with numbers. *prefix (may be null)
// receives the decade of the first term's prefix (0 for none) in user mode,
// else kNoPrefix.
int16_t ParseUnitString(char const** cursor, char const* end, UnitConversion* out, bool definitionMode,
                        int16_t* prefix);

// Parses text in user mode: 1 when it parses to the expected units, with
// *offset and *factor of its conversion; else 0 with both 0. A base value
// x is then x / factor - offset in the unit of the text.
int32_t UnitTextToConversion(char const* text, int32_t length, double* offset, double* factor,
                             TDRUnits const& expected, int16_t* prefix);
