// The basic descriptor of each numeric type code (Int8 to ComplexExt), as the
// built-in type table numbers them: the table's own when it answers, else
// built once from the four-byte flat form.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDHandles.h"

// The null descriptor for a code outside 1 to 14 (bit 0x10 is cleared first).
TDR const& NumericBuiltInTD(int32_t code);
// The data size of the code's values; 0 outside 1 to 14.
int32_t NumericCodeSize(int32_t code);
