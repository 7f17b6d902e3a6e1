// Type descriptors passed as property and method values: a one-dimensional
// array of 16-bit integers holding the flattened descriptor, its first
// element the descriptor's size in bytes.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

// The descriptor of the array; *present false (and 0) for a null or empty
// array. 1 when the size element is not twice the element count or the
// bytes hold no valid descriptor.
MgErr TypeFromArrayForm(UHandle array, TDR* out, bool* present);
// SetCtrlVal's reading: the size element may be less than the array's
// bytes when every byte past it is zero. 116 for an array of no elements,
// a size past its end or padding that is not zero; else 0 with the
// descriptor, empty when the bytes hold none.
inline constexpr MgErr kTypeArrayFormErr = 116;
MgErr TypeFromPaddedArrayForm(UHandle array, TDR* out);
// The descriptor into the array variable (made or resized); 2 when memory
// runs out, 1 for an empty descriptor.
MgErr TypeToArrayForm(TDR const& type, UHandle* array);
// Method 2028: 0 when both are absent, 256 when one is, else the result
// bits of the comparison of the two under the options.
MgErr CompareArrayFormTypes(UHandle a, UHandle b, int32_t options, int32_t* result);
