// The flattened strings ReadData reads: each an int32 count and its bytes.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"

class BinDataReader;

// How each string read is sized: unbounded ones take their count; bounded
// and fixed ones keep limit bytes, fixed ones their whole limit.
struct StringReadShape {
    bool unbounded;
    bool fixed;
    uint32_t limit;
};

// Reads count strings through the reader's value calls into the slots (none:
// the strings are skipped); *err (when given) receives the first error, or 0
// after the last string read. Gives the bytes consumed.
int32_t ReadStringsEach(BinDataReader* reader, LStrHandle* slots, int32_t count, int32_t* err,
                        StringReadShape const& shape);

// As ReadStringsEach for unbounded strings into slots, with every count and
// run of bytes taken from the buffer in place.
int32_t ReadUnboundedStrings(BinDataReader* reader, LStrHandle* slots, int32_t count, int32_t* err);
