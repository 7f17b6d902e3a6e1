// Time stamps written and read as text under absolute-time formats ("%m/%d/%Y %I:%M %p").
// Formats with "%c", "%X" or "%x" are expanded first (GetExpandedTimeFormat).
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZBSubString.h"
#include "manager/time/TimeManager.h"

// Sets all nine fields of the date record to -1.
void ClearDateFields(struct tm* fields);
// Copies every field of source that is not -1 into target; true when it copied any.
bool MergeDateFields(struct tm* target, struct tm const& source);

// Writes time under an expanded format into out (after its text when append is set), in UTC
// when utc is set, else in local time; times outside the parsed range show placeholders.
// Fractions are cut, not rounded, to the field's digits; minFractionDigits counts only for
// fields of more than 15 digits. 0, 1 when the format does not walk, or a write error.
int32_t AbsTimeToText(ZBSubString const* format, ATime128 const* time, ZBSubString* out, int32_t append,
                      int32_t minFractionDigits, uint8_t utc);

// Reads a time from text at *offset (0 when null) and advances *offset. *time gives the
// fields the format does not set and receives the result (UTC when utc is set). 1 when the
// text does not scan (time unchanged).
int32_t TextToAbsTime(ZBSubString const* format, ZBSubString const* text, int32_t* offset, ATime128* time,
                      uint8_t utc);

extern "C" {

// GetExpandedTimeFormat of the format, then TextToAbsTime in local time; the first failure.
int32_t TextToAbsTimeFromQanto(LStrHandle format, LStrHandle text, int32_t* offset, ATime128* time);

}  // extern "C"
