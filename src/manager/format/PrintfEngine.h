// The engine's printf formatter. Besides the usual conversions it prints long strings ("%H",
// "%P"), Pascal strings ("%p"), substrings ("%h"), paths ("%z"), points ("%q", "%Q"),
// rectangles ("%r", "%R"), character codes ("%2c", "%4c"), numbers by type code
// ("%{uB}d", "%{*}f"), positional arguments ("%2$s") and backslash escapes; "%,;" changes the
// decimal separator and "%;" restores it.
#pragma once

#include <cstdarg>
#include <cstdint>

extern "C" {

// Formats at most size bytes into buffer and returns how many were written (size when the
// buffer filled up). A null buffer measures: the result is the length of the whole text. The
// format is read for exactly formatLength bytes. No NUL is written.
int32_t SPrintfv(unsigned char* buffer, int32_t size, unsigned char const* format, int32_t formatLength,
                 va_list args);

// The text printed for a path too long to show; empty.
extern unsigned char gPathTooLongStr[32];

// A C-string format into buffer, which holds capacity characters and a NUL: at most capacity
// characters, then the NUL; a null format gives the empty text. Returns the characters placed.
int32_t CStrPrintfv(char* buffer, int32_t capacity, char const* format, va_list args);

}  // extern "C"
