// The names of the refnum kinds, indexed by kind: the XML data format names
// refnum types by them (kinds 0 to 35) and finds the kind by name.
#pragma once

#include <cstdint>

inline constexpr int32_t gRefKindsLen = 37;
extern char const* const gRefKinds[gRefKindsLen];
