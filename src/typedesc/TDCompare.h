// Comparison of two descriptors: 0 when they are the same type, else the
// result bits (0x100: the types differ).
#pragma once

#include <cstdint>

class TDImp;

// a compared with b under the options.
int32_t CmpTDs(TDImp const* a, TDImp const* b, int32_t options);
