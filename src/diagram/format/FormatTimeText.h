// The time conversions "T" (absolute) and "t" (relative) of the format and
// scan engines: a time stamp or a number of seconds as time text and back.
#pragma once

#include <cstdint>
#include <string>

#include "manager/report/MgErr.h"
#include "manager/text/ZBSubString.h"

class TDR;

// What a time specifier gives: its letter, precision (-1 for none) and the
// text between its angle brackets ("%>" kept as written).
struct TimeSpecText {
    char letter = 'T';
    int32_t precision = -1;
    bool hasCustom = false;
    std::string custom;
};

bool IsTimeLetter(char letter);

// The plain time format of spec. A relative format follows scanText when it
// is given (scanning), else the value of seconds (formatting).
MgErr ExpandSpecTimeFormat(TimeSpecText const& spec, ZBSubString const* scanText, double value, TextBuf* out);

// The value (time stamp or seconds of a numeric type) as time text.
MgErr FormatTimeValue(TimeSpecText const& spec, TDR const& td, void const* data, std::string* out);

// Reads time text at the start of text into output; *used receives the
// bytes taken. 1 for an output that is not a time stamp or real number.
MgErr ScanTimeValue(TimeSpecText const& spec, TDR const& td, std::string const& text, void* output, int32_t* used);
