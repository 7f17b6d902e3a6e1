// Whether a type is fully defined, units included, and whether the unit
// lists of two numerics are named alike.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDHandles.h"

// 1 when the type and every part of it is defined: numerics with units use
// only known unit bases, measurement data as its class answers, a repeated
// block repeats at least once. Void, an external type other than an OLE
// variant and unknown codes give 0 (the last two reported).
int32_t DefinedUnit(TDR const& td);

// 0 when both are basic numerics whose unit lists agree code by code over
// the positions both have; else 1.
int32_t UnitNamesDiffer(TDR const& a, TDR const& b);

// The number of unit bases the units code knows, which it installs; 9
// until then.
using UnitBaseCountFn = int32_t (*)();
void SetUnitBaseCount(UnitBaseCountFn fn);
int32_t UnitBaseCount();
