// The text of a long string that came from outside, bounded by the handle
// that holds it.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"

struct LStrBytes {
    uint8_t const* bytes = nullptr;
    // -1 when the count is negative or lies past the handle.
    int32_t length = -1;
};

// No bytes and length 0 for a null or empty string.
LStrBytes LStrBytesWithin(LStr const* const* s);
