// The preference exchange record of a development host: the target sends
// its preferences in it and the host sends it back to set them. Every
// number is a big-endian int32; a record is sections of (kind, item count,
// data size, data).
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

class ContextConfig;
class ZBContext;

inline constexpr MgErr kBadPrefRecord = 116;

// The kind-1 section of every set preference with its default (kind, item
// count, data size, then token, value field and default field each) in a
// new handle.
MgErr BuildPrefsBlock(ContextConfig& config, UHandle* block);

// Reads a received record of `size` bytes into the context: kind 1 sets the
// preferences and commits them, and names the context; kinds 2 and 3 write
// configuration pairs (keys of the preferences only, unless
// "RTTarget.HostConfigKeysAllowed" is on). A record that does not fit its
// bytes is refused with 116 before anything is set; else the first error of
// the configuration, or 0.
MgErr ReadPrefRecord(ZBContext* context, uint8_t const* body, int32_t size);
