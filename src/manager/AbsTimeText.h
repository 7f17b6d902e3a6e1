// Time stamps read from text under absolute-time formats ("%m/%d/%Y %I:%M %p"), and the
// expansion of the locale codes "%c", "%X" and "%x" of a format into the locale's formats.
#pragma once

#include <cstdint>

#include "manager/LStr.h"
#include "manager/MgErr.h"
#include "manager/ZBSubString.h"
#include "manager/timemgr.h"

// The format with "%c", "%X" and "%x" replaced by the locale's formats and "%<n>S" by
// "%S%<n>u"; 1 when the format does not walk (out unchanged).
int32_t ExpandTimeFormat(ZBSubString const& format, ZBSubString* out);

// Reads a time from text at *offset (0 when null) and advances *offset. *time gives the
// fields the format does not set and receives the result (UTC when utc is set). 1 when the
// text does not scan (time unchanged).
int32_t TextToAbsTime(ZBSubString const* format, ZBSubString const* text, int32_t* offset, ATime128* time,
                      uint8_t utc);

extern "C" {

// ExpandTimeFormat of the format, then TextToAbsTime in local time; the first failure.
int32_t TextToAbsTimeFromQanto(LStrHandle format, LStrHandle text, int32_t* offset, ATime128* time);

}  // extern "C"
