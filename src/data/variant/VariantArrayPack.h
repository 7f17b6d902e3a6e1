// Packs the data of consecutive variants into a one-dimensional array.
#pragma once

#include <cstdint>

#include "data/variant/ZbVariant.h"

extern "C" {

// count variant objects (not pointers) from variants, all of the first one's
// type, into the array handle: 91 for another type before anything is
// written, 1 for a null array argument, 2 when memory runs out.
MgErr VariantArrayToGArray(ZbVariant* variants, int32_t count, unsigned char*** array);

}  // extern "C"
