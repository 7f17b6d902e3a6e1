// The record that describes a VI to the other side: a summary of the VI
// (copied by the caller into its message) and the payload of length-prefixed
// blocks: the compiled image, an empty block, [the path twice], the panel
// data, three empty blocks, [one more empty block].
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

class VirtualInstrument;
class ZBContext;

struct VIRecordSummary {
    uint32_t idWords[3];
    uint32_t viFlags;
    uint32_t execFlags;
    unsigned char name[256];
    int16_t viType;
    int32_t dcoCount;
    uint32_t panelWord;  // the data-space header word that says it has panel data
    uint32_t probeFlag;  // bit 0x20000 of a probe's flag word
    uint32_t one;
    int32_t payloadSize;
};

// The payload written after headerSize + reservedSize bytes of the packet,
// grown as needed; *packetSize the whole. 1 for a probe whose panel does not
// hold exactly one control.
MgErr BuildVIRecord(UHandle packet, int32_t* packetSize, VirtualInstrument* vi, int32_t headerSize,
                    int32_t reservedSize, VIRecordSummary* summary, bool withPaths, ZBContext* codeContext);

// The path flattened into a new handle: 42 for a value that is no path.
MgErr FlattenPathToHandle(Path_t** path, int32_t* size, UHandle* h);
