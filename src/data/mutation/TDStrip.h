// Copies of descriptors without their typedefs or names, as the type strings
// of older forms carry them.
#pragma once

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

// *out receives in without any typedef, descending into arrays, sub-arrays,
// clusters, functions, data-log refnums and strict object references; with
// stripNames every name goes too; with replaceStrictTypes the type of a
// strict object reference becomes the first entry of the built-in type
// table. True when a typedef was removed anywhere. A tree nesting deeper than
// kMaxNestingDepth is copied as it is below that depth.
bool StripTDAttributes(TDR const& in, TDR* out, bool stripNames, bool replaceStrictTypes);

// *dst receives src with every name removed, descending into arrays,
// clusters, functions, data-log refnums and strict VI references;
// measurement data is copied as it is. Without keepEnums, enumerations and
// numerics with units lose the enumeration, the units and their typedef.
// 1 for a null destination, 42 for an empty source.
MgErr StripNamesCopy(TDR const& src, TDR* dst, bool keepEnums);
