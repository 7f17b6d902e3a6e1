// A long string as a Pascal string of at most 255 bytes, cut silently.
#pragma once

#include "manager/report/LStr.h"
#include "manager/text/StringLStr.h"

inline void LHStrToPStrCut(LStrHandle s, unsigned char* out) {
    int32_t const n = LHStrLen(s) > 255 ? 255 : LHStrLen(s);
    out[0] = static_cast<unsigned char>(n);
    for (int32_t i = 0; i < n; ++i)
        out[1 + i] = LStrBuf(*s)[i];
}
