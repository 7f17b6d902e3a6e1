// Formats an arbitrary format into a bounded buffer. The first input byte is the buffer size,
// the rest (at most 48 bytes) the format. Every argument is a pointer to a zeroed block, which
// is a valid empty text, Pascal string, long string, point, rectangle and typed number; the
// first floating arguments are zeros, later ones the bits of those pointers. Conversions that
// need live engine objects ("%H", "%h", "%z") are turned into "%d".
// The engine must never write past the size, and for every format, well-formed or not, the
// count written is the measured one cut to the size; a text that fits raises the same reports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "manager/format/PrintfEngine.h"
#include "manager/report/DebugStream.h"

namespace {

alignas(16) unsigned char s_block[64];

int s_reports = 0;

void Count(char const*, int, char const*, _DebugOutputLevel, char const*) { ++s_reports; }

int32_t Call(unsigned char* buffer, int32_t size, unsigned char const* format, int32_t length, ...) {
    va_list args;
    va_start(args, length);
    int32_t const n = SPrintfv(buffer, size, format, length, args);
    va_end(args);
    return n;
}

#define ZB_ARGS8 s_block, s_block, s_block, s_block, s_block, s_block, s_block, s_block

// The doubles fill the floating argument registers, so that no floating argument is left to
// whatever those registers held.
int32_t Run(unsigned char* buffer, int32_t size, unsigned char const* format, int32_t length) {
    return Call(buffer, size, format, length, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, ZB_ARGS8, ZB_ARGS8,
                ZB_ARGS8, ZB_ARGS8, ZB_ARGS8, ZB_ARGS8, ZB_ARGS8, ZB_ARGS8, ZB_ARGS8, ZB_ARGS8, ZB_ARGS8,
                ZB_ARGS8, ZB_ARGS8);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1)
        return 0;
    SetDebugStreamHandler(Count);
    s_reports = 0;
    int32_t const capacity = data[0] % 64;
    size_t const length = size - 1 < 48 ? size - 1 : 48;
    unsigned char format[48];
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = data[1 + i];
        format[i] = c == 'H' || c == 'h' || c == 'z' ? 'd' : c;
    }
    constexpr int32_t kGuard = 16;
    unsigned char out[64 + kGuard];
    std::memset(out, 0xA5, sizeof out);
    int32_t const n = Run(out, capacity, format, int32_t(length));
    if (n < 0 || n > capacity)
        std::abort();
    for (int32_t i = capacity; i < int32_t(sizeof out); ++i)
        if (out[i] != 0xA5)
            std::abort();
    int32_t const writingReports = s_reports;
    s_reports = 0;
    int32_t const measured = Run(nullptr, 0, format, int32_t(length));
    if (n != (measured < capacity ? measured : capacity))
        std::abort();
    if (measured < capacity && s_reports != writingReports)
        std::abort();
    std::memset(s_block, 0, sizeof s_block);
    return 0;
}
