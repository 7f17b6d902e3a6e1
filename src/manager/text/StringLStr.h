// Long strings: conversions between the string shapes, comparisons and
// appends to long-string handles.
//
// An LStr is a native int32 count followed by that many bytes, held as the
// data of a handle (LStrHandle) whose size is at least count + 4. Where an
// argument may be null it counts as the empty string.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

// The count of a long string; null and (corrupt) negative counts give 0.
inline int32_t LStrLen(LStr const* s) { return s && s->cnt > 0 ? s->cnt : 0; }
// The count of the long string a handle holds; a null handle gives 0.
inline int32_t LHStrLen(LStr const* const* h) { return h ? LStrLen(*h) : 0; }
inline unsigned char* LStrBuf(LStr* s) { return s->str; }
inline unsigned char const* LStrBuf(LStr const* s) { return s->str; }

extern "C" {

// Conversions into caller buffers, which must have room: 256 bytes for a
// PStr, count + 1 for a C string, length + 4 for an LStr.
int32_t LToPStr(LStr const* s, PStr dst);
int32_t PToLStr(ConstPStr p, LStr* dst);
int32_t CToLStr(char const* c, LStr* dst);
int32_t LToCStr(LStr const* s, char* dst);

int32_t LStrCmp(LStr const* a, LStr const* b);
int32_t LStrCaseCmp(LStr const* a, LStr const* b);
int32_t LStrEqual(LStr const* a, LStr const* b);
int32_t LStrCaseEqual(LStr const* a, LStr const* b);
// When either count is 0: the first count minus the second; else LStrCmp.
int32_t LHStrCmp(LStrHandle a, LStrHandle b);
int32_t LHStrCaseCmp(LStrHandle a, LStrHandle b);
int32_t LHStrEqual(LStrHandle a, LStrHandle b);
int32_t PtrLenStrCmp(void const* a, int32_t lenA, void const* b, int32_t lenB);
int32_t PtrLenStrCaseCmp(void const* a, int32_t lenA, void const* b, int32_t lenB);
int32_t PStrLStrCmp(ConstPStr p, LStr const* s);
int32_t PStrLStrCaseCmp(ConstPStr p, LStr const* s);

// Makes *var hold a copy of p in a handle of exactly length + 4 bytes.
MgErr PToLHStr(ConstPStr p, LStrHandle* var);
// Makes *var hold the n bytes at ptr; n = 0 (or a null ptr) disposes the
// handle and leaves *var null. A null var gives 1, a negative n 1.
MgErr LStrFromPtr(LStrHandle* var, int32_t n, void const* ptr);
// Appends src's text, then trims the handle to count + 4.
MgErr LStrHAppend(LStrHandle dst, LStr const* src);
MgErr LStrHAppendNoTrim(LStrHandle dst, LStr const* src);
// Append or prepend a Pascal or C string; a null *var gets a new handle
// (append) or is left alone (prepend). The handle ends at count + 4 bytes.
MgErr LStrHAppendPStr(LStrHandle* var, ConstPStr p);
MgErr LStrHAppendCStr(LStrHandle* var, char const* c);
MgErr LStrHPrependCStr(LStrHandle* var, char const* c);
// Appends the low byte of c, growing the handle only when it has no room.
MgErr LStrHAppendChar(LStrHandle h, int32_t c);
// Appends a NUL that counts as text, growing the handle by one byte.
MgErr LStrHAppendNul(LStrHandle h);

}  // extern "C"
