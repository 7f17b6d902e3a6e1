// The time-stamp arithmetic of compiled code: a time stamp plus or minus a
// number of seconds, the difference of two time stamps, comparisons with
// time stamps or numbers, and conversions between time stamps and every
// numeric type. Values are passed by pointer with their numeric type codes;
// a code is numeric when its low byte is 1 to 30, and 0x54 is the time stamp.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/time/TimeManager.h"

inline constexpr int16_t kTimeStampTypeCode = 0x54;

// *result = *time + the value in seconds; returns result.
ATime128* AddAbsTime(ATime128* time, short type, unsigned char* value, ATime128* result);
// A numeric value: *result is the time stamp *time minus the value in
// seconds. Otherwise the value is a time stamp and *result the difference
// *time - *value in seconds as a Float64.
void SubAbsTime(ATime128* time, short type, unsigned char* value, unsigned char* result);
// 1 when x is later than y, -1 when earlier, 0 when equal; each side a time
// stamp or a number of seconds. A side of another type is reported and
// counts as time 0.
int CmpTime(short xType, unsigned char* x, short yType, unsigned char* y);
// direction != 0: *time from the number at value; direction 0: the time
// stored at value as the given type (another type is reported and nothing
// is stored).
void ConvertTime(ATime128* time, short type, unsigned char* value, int direction);

// Installs the four routines in their callback slots.
MgErr InstallAbsTimeGenCallbacks();
