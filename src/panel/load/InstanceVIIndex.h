// The index of the instance VIs an owner VI holds ('VINS' id 0): a 256-byte
// field with the owner name (a Pascal string) from which the instance names
// are built, an int32 count k and k int32 instance numbers, big-endian.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/report/MgErr.h"

struct RsrcFile_t;

inline constexpr uint32_t kResTypeVINS = 0x56494E53;  // 'VINS'
inline constexpr uint32_t kInstanceIndexNameField = 256;

struct InstanceVIIndex {
    unsigned char ownerName[256] = {};
    std::vector<int32_t> numbers;
};

// 74 for a negative count or fewer bytes than the count needs.
MgErr ParseInstanceVIIndex(uint8_t const* bytes, uint32_t size, InstanceVIIndex* out);
// The index of the file; the resource manager's error when it has none.
MgErr ReadInstanceVIIndex(RsrcFile_t* file, InstanceVIIndex* out);
