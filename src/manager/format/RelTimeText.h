// Relative times (seconds, as a double) written and read as text under relative-time formats
// ("%H:%M:%S%2u", units W D H M S and the fraction u).
#pragma once

#include <cstdint>

#include "manager/text/ZBSubString.h"

// Writes value under format into out (appended when append is set); 0, 1 when the format
// does not walk, or a write error.
int32_t RelTimeToText(double value, ZBSubString const* format, int32_t minFractionDigits, ZBSubString* out,
                      int32_t append);

// Reads a relative time from text at *offset (0 when null) and advances *offset; value may be
// null. 0, or 1 when the text does not scan (value then holds the units read).
int32_t TextToRelTime(ZBSubString const* format, ZBSubString const* text, int32_t* offset, double* value);
