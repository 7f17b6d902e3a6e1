// Replacement of a range of a long string.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

extern "C" {
// The destination's bytes before start, the insert's bytes, then the
// destination's bytes from end; start equal to end inserts. 1 for a range
// outside the destination or no destination; 2 when memory is short, the
// destination then unchanged. A null insert is empty.
MgErr LStrReplaceSubstring(LStr** destination, LStr** insert, int32_t start, int32_t end);
}
