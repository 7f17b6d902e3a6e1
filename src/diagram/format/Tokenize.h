// The Scan String For Tokens node: one token per call, an operator of a
// list (literal strings and "%d"-like value patterns) or the text up to the
// next operator or delimiter.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringSupport.h"

// Sorted orders and first-byte tables of the lists, built at the first call
// that supplies the cache and rebuilt when the lists change.
struct TokenizeCache {
    UHandle delimiterOrder;  // int32 count, then indices
    UHandle operatorOrder;   // int32 count, then indices: patterns first
    UHandle lookup;          // int32 512, 256 operator and 256 delimiter entries, then the lists' key
    int32_t patternCount;    // operators holding "%"
};

// Token indices that name no operator.
inline constexpr int32_t kTokenText = -1;
inline constexpr int32_t kTokenNone = -2;

extern "C" {

MgErr TokenizeString(unsigned char const* text, int32_t length, LStrArrayHandle const* delimiters,
                     LStrArrayHandle const* operators, int32_t* offset, int32_t allowEmpty, LStrHandle* token,
                     int32_t* index, TokenizeCache* cache);
// Orders of the two sorts over the strings of the array at data.
int32_t DelimCmpProc(int32_t const* a, int32_t const* b, LStrHandle const* data);
int32_t OperCmpProc(int32_t const* a, int32_t const* b, LStrHandle const* data);

}  // extern "C"
