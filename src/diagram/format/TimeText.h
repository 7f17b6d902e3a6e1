// Diagram values as time text: a time stamp or a number of seconds of any
// numeric type written as an absolute or relative time, and read back into
// such a value. The text work is the base layer's (manager/format
// AbsTimeText.h, RelTimeText.h); these pick the time, the default digits of
// the fraction and the text of infinities and NaN for the value's type.
#pragma once

#include <cstdint>

#include "data/dataptr/ZBDataPtr.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZBSubString.h"

namespace timetext {

// Default fraction digits of an absolute time: 19 for a time stamp, 5 for
// a floating-point number, 0 for an integer.
int32_t AbsTimeDefaultDigits(TDR const& type);
// Default fraction digits of a relative time of value seconds: 6 - n for
// Float32, 15 - n for Float64 and extended, 0 for integers, n being the
// value's count of integer digits (1 for zero); never below 0.
int32_t RelTimeDefaultDigits(int32_t numericCode, double value);

// Writes the value (a time stamp, or seconds since the epoch as a real
// number) under an expanded absolute-time format into out, after its text
// when append is set. 1 for another type or when a non-finite number gives
// no text.
MgErr AbsTimeToText(ZBSubString const* format, ZBDataPtr const& value, ZBSubString* out, int32_t append, uint8_t utc);
// Writes the numeric value as a relative time into out, after its text when
// append is set. 1 for a value that is not numeric.
MgErr RelTimeToText(ZBSubString const* format, ZBDataPtr const& value, ZBSubString* out, int32_t append);

// Reads an absolute time at *offset (counted from the start of text) into
// output, starting from the time of input; a floating-point output also
// takes "inf" and "nan" texts. 1 for a complex input or an output that is
// neither real, integer nor time stamp; output is unchanged on failure.
MgErr TextToAbsTime(ZBSubString const* format, ZBSubString const* text, int32_t* offset, ZBDataPtr const& input,
                    ZBDataPtr const& output, uint8_t utc);
// Reads a relative time at *offset into the numeric value; the seconds read
// are stored even when the text does not scan to its end (the error is
// returned). 1 for a value that is not numeric.
MgErr TextToRelTime(ZBSubString const* format, ZBSubString const* text, int32_t* offset, ZBDataPtr const& value);

}  // namespace timetext

extern "C" {

// The Format Date/Time String node: the value at data (type 84 a time stamp,
// 1 to 30 a number of that numeric type) under format ("%c" without a
// handle) into *result. 1 for another type.
MgErr FormatDateTimeString(LStrHandle format, short type, unsigned char* data, unsigned char utc, LStrHandle* result);

}  // extern "C"

// Installs FormatDateTimeString in its callback slot.
MgErr InstallTimeTextGenCallbacks();
