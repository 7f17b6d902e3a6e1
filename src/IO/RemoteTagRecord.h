// The remote tag record of the host-target and front-panel protocols: the
// I/O-name request a client sends (read into six words of the reply message:
// kind, typeClass, displayFilter, subTypeClass, device, flag) and the reply's
// tail, built in two passes: int32 count (1 when the tag list follows, 0 when
// the client holds the current one), the flattened request, then the
// flattened list.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/report/MgErr.h"

struct CompatibilityTagInfo;

inline constexpr int32_t kRemoteTagRecordWords = 6;

void TagRecordToWords(CompatibilityTagInfo const& request, uintptr_t* words);
CompatibilityTagInfo TagRecordFromWords(uintptr_t const* words);

// The request of the size bytes at tail into the words; 1 for no tail or a
// tail shorter than the request it announces (the words then stay zero).
MgErr ReadRemoteTagRecord(uint8_t const* tail, int32_t size, uintptr_t* words);
// The reply's tail for the request in the six words, for the client known
// by its address text and id; 2 without memory.
MgErr WriteRemoteTagReply(uintptr_t const* words, unsigned char const* address, int32_t id,
                          std::vector<uint8_t>* tail);
