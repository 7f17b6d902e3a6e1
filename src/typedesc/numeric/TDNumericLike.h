// Numeric descriptors of a requested kind made like a model descriptor.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TD.h"

// A new private descriptor of the numeric kind of typeCode with the model's
// name and typedef, and its enumeration (codes 0x15 to 0x17) or units (0x19
// to 0x1E) when the code asks for them and the model has them: the attribute
// follows the code, not the model. Null for a code of no numeric kind; the
// model may be null.
TDImpPtr MakeNumericLike(TDImpPtr const& model, int32_t typeCode);
