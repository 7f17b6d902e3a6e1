// Number texts of the printf engine, through NumToTextByType: one numeric value, by numeric
// type code, in one display code (64 signed, 65 unsigned, 66 hexadecimal, 67 octal, 68 binary, -p fixed with p
// decimals, c >= 1 exponential with c - 1 decimals).
#pragma once

#include <cstdint>

namespace zb::printf {

// Writes the NUL-terminated text into buffer with the separator for "."; returns its length.
int32_t NumberText(void const* value, int32_t typeCode, int32_t code, uint8_t separator, char* buffer,
                   int32_t bufferLength);

// True when the fixed text of the value needs about limit characters or fewer.
bool NumberFitsFixed(int32_t typeCode, void const* value, int32_t limit);

// The text of NumberText for an int32 (int64 when wide) value and a display code of 64 to 68.
// The buffer holds at least 66 bytes.
int32_t IntegerText(int64_t value, bool wide, int32_t code, char* buffer);

// The text of NumberText for a double and the fixed code -precision (0 to 63), for values whose
// fixed text surely fits (+0, and magnitudes from 1e-16 to 1e16); -1 for any other value. The
// buffer holds at least 128 bytes.
int32_t FixedText(double value, int32_t precision, uint8_t separator, char* buffer);

}  // namespace zb::printf
