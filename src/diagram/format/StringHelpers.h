// Small routines of the string nodes: strips that take a recognised prefix
// off a text, line and string appends, substring comparison, character
// stepping and the locale-aware sort of string arrays.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class DSTM;

// A view of bytes owned elsewhere.
struct StripSubString {
    unsigned char const* text;
    int32_t length;
    int32_t mode;
};

// The elements of a string array: each starts with a string handle.
struct StripStringArray {
    unsigned char* base;
    int32_t count;
    int32_t stride;
};

// The word naming where the rest of a text goes: low bit set, a substring
// record (bit cleared) that views the rest with mode 1; clear, a string
// handle variable that receives a copy; null, nowhere.
typedef uintptr_t StripOutput;

MgErr StoreStripResult(StripOutput out, unsigned char const* rest, int32_t n);
// True when the prefix (an empty one always) begins the text.
bool BytesStartWith(int32_t textLength, unsigned char const* text, int32_t prefixLength, unsigned char const* prefix);

extern "C" {

MgErr IndexLineConcat(int32_t prefixLength, unsigned char const* prefix, int32_t index, int32_t textLength,
                      unsigned char const* text, LStrHandle* result);
MgErr FormatStrip(int32_t textLength, unsigned char const* text, DSTM const* map, int32_t typeIndex,
                  void const* defaultValue, void* output, int32_t formatLength, unsigned char const* format,
                  StripOutput rest);
MgErr IndexStrip(int32_t textLength, unsigned char const* text, StripStringArray const* strings, int32_t* index,
                 StripOutput rest);
MgErr SelectStrip(int32_t textLength, unsigned char const* text, int32_t trueLength, unsigned char const* trueText,
                  int32_t falseLength, unsigned char const* falseText, uint8_t* selected, StripOutput rest);
int32_t SubStrCmp(StripSubString const* a, StripSubString const* b);
MgErr LocaleAwareStringArraySort(void* base, int32_t count, int32_t eltSize);

// The offset of the character after the one at offset, whose bytes go to
// *character; the length at or past the end (null character), 0 for an
// empty string, -1 when no character steps forward or memory is short.
int32_t GetNextCharacter(LStrHandle s, int32_t offset, LStrHandle* character);

}  // extern "C"

// result = first then second; 1 without a result handle.
MgErr StrApp(LStrHandle first, LStrHandle second, LStrHandle result);
// *result = the two byte runs; created when null unless both are empty.
MgErr StrApp2(int32_t firstLength, unsigned char const* first, int32_t secondLength, unsigned char const* second,
              LStrHandle* result);
// *result = length bytes of s from offset, clipped to s.
MgErr CopySubstringToString(LStrHandle s, int32_t offset, int32_t length, LStrHandle* result);
// Splits s at the first byte of delimiter found from start: *before the
// bytes up to it (all when absent), *after the rest; *position its offset
// or -1.
MgErr SplitStringAtChar(LStrHandle s, int32_t start, LStrHandle delimiter, LStrHandle* before, LStrHandle* after,
                        int32_t* position);
