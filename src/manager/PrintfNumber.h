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

}  // namespace zb::printf
