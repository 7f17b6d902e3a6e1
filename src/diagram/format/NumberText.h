// Numbers as text without a format string: the number-to-string nodes, and
// the significant-digit and trailing-zero rules of the format engine.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

// The value (numeric type code typeCode; complex values part by part) under
// display code display, with precision counting significant digits when
// sigFigs and trailing zeros removed when trimZeros. unitPrefix (may be
// null) is the in/out unit-prefix power of the SI and engineering writers
// for real values. The text length.
int32_t NumToTextWithFlags(void const* data, int32_t typeCode, int32_t display, int32_t precision, char* buffer,
                           int32_t bufferSize, int32_t separator, int32_t* unitPrefix, bool sigFigs, bool trimZeros);

// The precision pinned to 1..63, or the default precision of letter when
// there is none.
int32_t SigFigCount(int32_t precision, char letter);
// value rounded half away from zero at the 10^k digit.
double RoundAtDigit(double value, int32_t k);
// Every digit after the n-th significant one of the (at most two) numbers in
// text becomes "0".
void ZeroInsignificantDigits(int32_t n, char* text, int32_t length);

extern "C" {

MgErr RTMakeIntStr(int32_t width, int32_t typeCode, void const* value, LStrHandle* str, int32_t base,
                   int32_t signedFlag);
MgErr RTMakeExpStr(int32_t width, int32_t precision, int32_t localSeparator, LStrHandle* str, int32_t typeCode,
                   void const* value);
MgErr RTMakeFraStr(int32_t width, int32_t precision, int32_t localSeparator, LStrHandle* str, int32_t typeCode,
                   void const* value);
MgErr RTMakeEngStr(int32_t width, int32_t precision, int32_t localSeparator, LStrHandle* str, int32_t typeCode,
                   void const* value);

}  // extern "C"
