// Fixed date and time texts, the debug log's millisecond time stamp, and exact decimal digits
// of a binary fraction of a second (units of 2^-64 s).
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/text/ZBSubString.h"
#include "manager/time/TimeManager.h"

extern "C" {

// Texts in static buffers that each call overwrites. Modes: 0 "%m/%d/%y",
// 1 "%A, %B %d, %Y", 2 "%a, %b %d, %Y" (others are pinned into 0 to 2).
char* DateCString(uint32_t engineSeconds, int32_t mode);
char* TimeCString(uint32_t engineSeconds, int32_t withSeconds);
char* ASCIITime(uint32_t engineSeconds);

// The same into the caller's buffer (128 bytes, 256 for FormatASCIITime). An invalid mode
// is reported and leaves the buffer unchanged.
char* FormatDateCString(uint32_t engineSeconds, int32_t mode, char* buffer);
char* FormatTimeCString(uint32_t engineSeconds, int32_t withSeconds, char* buffer);
char* FormatASCIITime(uint32_t engineSeconds, char* buffer);

}  // extern "C"

// Date, a space and the time with milliseconds ("12/19/26 09:47:10.123 AM") into a buffer of
// kTimeStampSize bytes. Milliseconds of 1000 or more carry into the seconds.
constexpr int32_t kTimeStampSize = 64;
char* FormatTimeStamp(MilliTimeStamp stamp, char* buffer);

// Writes "0", the decimal point and digits decimals of the fraction at the start of out, which
// is resized to digits + 2 bytes (plus its length when keepLength is set). 1 for a null out,
// or the resize error.
MgErr FractionToDecimalText(uint32_t upper, uint32_t lower, int32_t digits, ZBSubString* out, int32_t keepLength);

// Reads the decimal point and digits after optional spaces; 0 and the cursor past the digits,
// or 1 with the cursor unchanged.
int32_t ParseDecimalFraction(char const** cursor, char const* end, uint64_t* fraction);
// The same from *offset (0 when null) in the substring; advances *offset.
int32_t ParseDecimalFractionAt(ZBSubString const& text, int32_t* offset, uint64_t* fraction);
