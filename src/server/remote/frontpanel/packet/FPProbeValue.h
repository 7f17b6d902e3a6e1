// The value of a probe as a front-panel message carries it
// (kFPServerAutoProbeVal, kFPServerProbeValue): an array's dimension count
// and sizes, or any other value flattened; a substring view carries nothing.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "server/remote/frontpanel/packet/FPPacket.h"

struct DSHeader;

// The probe's current value of the data space into the packet after the
// header (words h20 .. h28 set): 0 with written true and the tail length,
// or written false (nothing made: no probe, no data, a substring); another
// error when the packet cannot grow.
MgErr FPBuildProbeValue(DSHeader* ds, int32_t probe, UHandle packet, FPPacketHeader* header, bool* written,
                        uint32_t* tailLength);
