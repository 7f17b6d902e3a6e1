// One datum to and from the bit-level form: every number exactly as wide as
// its type, most significant bit first, every Boolean one bit, no lengths
// and no padding. The position advances by the datum's bits even where they
// fall past the vector.
#pragma once

#include <cstdint>

#include "data/flatten/BitVector.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

// Appends the datum at *pos; the vector, or null when an array inside could
// not be walked (the bits before it stay).
VAconstant* BitwiseFlattenDataTDR(VAconstant* v, TDR const& td, void const* data, int32_t flags, int32_t* pos);
// Reads the datum at *pos: 0, or 1 for a type the form cannot carry back or
// an array not sized as its type.
MgErr BitwiseUnflattenDataRTTDR(TDR const& td, VAconstant const& v, void* data, int32_t flags, int32_t* pos);
