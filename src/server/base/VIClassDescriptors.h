// The property and method descriptors of the VI class: the type of each
// property by built-in type index and the flags of every selector. A set or
// method that edits the VI's saved contents lacks flag 0x1, so that it needs
// an editing reservation, which this target never grants.
#pragma once

#include <array>
#include <cstdint>

#include "server/base/ZBObjRecords.h"

inline constexpr int32_t kVIPropBase = 500;
inline constexpr int32_t kVIPropCount = 148;
inline constexpr int32_t kVIMethBase = 1000;
inline constexpr int32_t kVIMethCount = 106;

extern std::array<ZBPropInfo, kVIPropCount> const gVIPropInfo;
extern std::array<ZBMethInfo, kVIMethCount> const gVIMethInfo;
