// The VI's save record ('ZBSR' 0) and the VI object made for a loaded file.
#pragma once

#include <cstdint>

class LinkIdentity;
class VirtualInstrument;

// Bytes a save record must have; a shorter one counts as missing.
inline constexpr uint32_t kSaveRecordSize = 112;

struct SaveRecordHead {
    uint32_t version;
    uint32_t flags2;
    int16_t viType;
    uint16_t presence;  // 0x1 type map, 0x2 compiled code
};

// The fields the loader looks at before the VI exists.
SaveRecordHead ReadSaveRecordHead(uint8_t const* record);

// The VI of the file's type, or of the expected type (-1: none) when the
// file's type fits it; null when it does not or the factory refuses it.
VirtualInstrument* NewLoadedVI(int16_t viType, LinkIdentity const& identity, int32_t expectedType);

// Copies the saved settings into the VI (not viFlags 0x800000 nor
// instrState 0x10000000, nor the VI type, which is the one the VI was made
// as); a subroutine VI loses the debug-capable bit.
void CopySaveRecordToVI(uint8_t const* record, VirtualInstrument* vi);
