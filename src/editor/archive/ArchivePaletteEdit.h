// Changing the palette-menu lists of an archive: the flags byte of a
// member's 'PLM2' record and the names in 'CPST'. Records are neither added
// nor removed on this system.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

struct RsrcFile_t;

// A 'PLM2' record: flags byte at 2, int32 at 4 (-1 for a member), name at 8;
// 9 + n bytes rounded up to even. The records start after a 4-byte header
// whose int16 at 2 is their count.
inline constexpr uint32_t kPLM2HeaderSize = 4;
inline constexpr uint32_t kPLM2RecordFlags = 2;
inline constexpr uint32_t kPLM2RecordMarker = 4;
inline constexpr uint32_t kPLM2RecordName = 8;
inline constexpr int32_t kPLM2MemberMarker = -1;

constexpr uint32_t PLM2RecordLength(uint32_t nameLength) {
    return (9 + nameLength + 1) & ~1u;
}

// The flags of the member's record become (old | set) & ~clear; *oldFlags
// (optional) the old ones, 0 without a record. A name without record is no
// error; any error is reported and returned.
MgErr ArchiveSetEntryPalmFlags(RsrcFile_t* ref, uint32_t fileType, ConstPStr name, uint8_t set, uint8_t clear,
                               int8_t* oldFlags);

extern "C" {

// Renames the first palette name equal to oldName (case ignored) in the list
// of the type ('ZBIN' or 'ZBCC', else 1); 1 when there is none.
MgErr RenamePALMEntry(RsrcFile_t* ref, uint32_t fileType, ConstPStr oldName, ConstPStr newName);
// Not supported here: 53.
MgErr AddPALMEntry(RsrcFile_t* ref, int32_t id, uint32_t fileType, ConstPStr name);
MgErr RmvPALMEntry(RsrcFile_t* ref, ConstPStr name);

}  // extern "C"
