// The remote tag record of the host-target protocol: the I/O-name request a
// host sends (read into six words of the reply message: kind, typeClass,
// displayFilter, subTypeClass, device, flag) and the reply's tail, built in
// two passes: int32 count (1 when the tag list follows, 0 when the host
// holds the current one), the flattened request, then the flattened list.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

struct RTBuild;
struct CompatibilityTagInfo;

inline constexpr int32_t kRemoteTagRecordWords = 6;

void TagRecordToWords(CompatibilityTagInfo const& request, uintptr_t* words);
CompatibilityTagInfo TagRecordFromWords(uintptr_t const* words);

// The request of the size bytes at tail into the words; 1 for no tail or a
// tail shorter than the request it announces (the words then stay zero).
MgErr ReadRemoteTagRecord(uint8_t const* tail, int32_t size, uintptr_t* words);
// The reply's tail for the record in P1 to P6, the host known by its
// context's target URL with id 0; 2 without memory.
MgErr BuildRemoteTagRecord(RTBuild& b);
