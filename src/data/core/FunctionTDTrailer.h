// The trailer of a flat function descriptor: the 32-bit words at offset 4
// of the two descriptors that follow its last element.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/core/flat/TDIter.h"

// 1 (nothing read or written) unless the descriptor behind any typedef
// wrappers is a function whose two trailing descriptors lie whole within
// it and hold the words.
MgErr GetFunctionTDTrailer(TDIter fn, int32_t* first, int32_t* second);
MgErr SetFunctionTDTrailer(TDIter fn, int32_t first, int32_t second);
