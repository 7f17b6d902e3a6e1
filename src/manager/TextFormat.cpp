#include "manager/TextFormat.h"

#include <cstdio>

extern "C" int32_t TextFormatV(char* buf, int32_t size, char const* format, va_list args) {
    if (!buf || size <= 0)
        return 0;
    buf[0] = 0;
    if (!format)
        return 0;
    int const wanted = std::vsnprintf(buf, static_cast<size_t>(size), format, args);
    if (wanted < 0) {
        buf[0] = 0;
        return 0;
    }
    return wanted < size ? wanted : size - 1;
}

extern "C" int32_t TextFormat(char* buf, int32_t size, char const* format, ...) {
    va_list args;
    va_start(args, format);
    int32_t const n = TextFormatV(buf, size, format, args);
    va_end(args);
    return n;
}
