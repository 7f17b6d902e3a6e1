// Hexadecimal dumps of memory through the debug reports: an optional title, then one level-0
// report per line of 16 bytes with a character column.
#pragma once

#include <cstdint>

enum : int32_t {
    kHexStyleBytes = 0,   // "%02x"
    kHexStyleWords = 1,   // 16-bit words, "%04x"
    kHexStyleLongs = 2    // 32-bit words, "%08x"
};

// Words are read in the processor's byte order. A unit that starts inside the block but ends
// after it shows only the block's bytes, the rest read as 0. A count of 0 or less dumps nothing;
// another style reports "Unknown hex style" at level 2 per line and dumps the line as bytes.
// The title's format is the engine's printf's (zbprintf.h).
void AppMsgHexDump(void const* data, int32_t count, int32_t style, char const* format, ...);
