// Long strings: an int32 count followed by that many bytes.
#pragma once

#include <cstdint>

struct LStr {
    int32_t cnt;
    unsigned char str[1];
};
typedef LStr* LStrPtr;
typedef LStr** LStrHandle;
