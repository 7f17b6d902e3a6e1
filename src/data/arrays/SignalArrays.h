// The signal-array operations compiled VIs call: arrays of the built-in
// signal type, merged and split by element.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

extern "C" {

// With mode 0 or below and *b an array: the elements of a appended behind
// those of *b; otherwise *b becomes a copy of a. The first error; 1 for a
// null b.
MgErr MergeSignalsRT(DSHandle a, DSHandle* b, int32_t mode);
// *b becomes the one element of a at index, or empty when index is outside
// a (or a is null). 1 for a null b.
MgErr SplitSignalsRT(DSHandle a, DSHandle* b, int32_t index);

}  // extern "C"
