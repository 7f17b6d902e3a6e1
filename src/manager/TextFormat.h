// Formatting of diagnostic texts into bounded buffers. This is the one place the diagnostics
// format through; the engine's own printf engine takes it over when it exists. Formats are
// those of the C library.
#pragma once

#include <cstdarg>
#include <cstdint>

extern "C" {

// Formats into buf, which holds size bytes, never writing past it; the text is always
// terminated when size > 0 and cut where it does not fit. Returns the number of characters
// placed, the terminator not counted.
int32_t TextFormatV(char* buf, int32_t size, char const* format, va_list args);
int32_t TextFormat(char* buf, int32_t size, char const* format, ...) __attribute__((format(printf, 3, 4)));

}  // extern "C"
