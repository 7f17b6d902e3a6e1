// Copies of flat descriptors without their names: the name flag cleared in
// every copy, and the enumerations and units of numerics dropped on request.
#pragma once

#include <cstdint>

#include "typedesc/core/flat/TDIter.h"

// Copies the whole current-version descriptor at src into dst (dstAvail
// bytes), or with a null dst only measures the copy, recursing into arrays,
// clusters, functions, measurement data and strictly typed object
// references; with keepAttributes 0 numerics lose their enumeration or
// units and the attribute bit of their code. The size of the copy; -1 for a
// descriptor that is not whole, cannot be walked or nests too deep, or a
// copy that does not fit dst (nothing is written past dstAvail).
int32_t CopyFlatTDWithoutNames(TDIter src, uint8_t* dst, uint32_t dstAvail, int32_t keepAttributes);
