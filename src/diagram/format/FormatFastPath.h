// The common one-conversion formats of one value, written without the format
// walk: "%d" of an integer, "%f" and "%.Nf" of a real, "%s" of a string, with
// plain text (no "%" or backslash) before and after. Each gives the bytes the
// walk gives, and each passes the format check.
#pragma once

#include <cstdint>

class TDR;

// The text of the value under format into buffer (room for size bytes), with
// separator for the decimal point; its length, or -1 when the format or the
// value is not one of these or the text does not fit (the walk then formats
// it).
int32_t FastFormatOne(unsigned char const* format, int32_t length, TDR const& td, void const* data,
                      int32_t separator, unsigned char* buffer, int32_t size);
