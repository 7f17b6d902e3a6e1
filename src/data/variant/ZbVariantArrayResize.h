// The exported resize of a handle of variant pointers.
#pragma once

#include "data/variant/ZbVariant.h"

extern "C" {

// Brings *array, an int32 count then that many variant pointers, to count
// elements: the variants from the old last one down to the new count are
// destroyed; 0 disposes the handle and leaves null; else the handle grows
// zero-filled (made when null). 1 for a null argument or a negative count, 2
// when memory runs out.
MgErr ResizeZbVariantArray(ZbVariant*** array, int count);

}  // extern "C"
