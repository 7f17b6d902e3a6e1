// The palette-menu lists of an archive: 'PLM2' records and their names in a
// 'CPST' (an int32 count, then Pascal strings), id -1 ("paletteMenu") for
// VIs and -2 ("ctlMenu") for every other type.
#pragma once

#include <cstdint>

#include "editor/archive/ArchiveDirectory.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"

struct RsrcFile_t;

inline constexpr uint32_t kPaletteRecordsType = 0x504C4D32;  // 'PLM2'
inline constexpr uint32_t kPaletteNamesType = 0x43505354;    // 'CPST'
inline constexpr int32_t kVIPaletteId = -1;
inline constexpr int32_t kCtlPaletteId = -2;

constexpr int32_t PaletteIdForType(uint32_t fileType) {
    return fileType == kVIFileType ? kVIPaletteId : kCtlPaletteId;
}

// The 'CPST' of the id with its count set to the strings really present
// (the resource marked changed when it had to be corrected).
MgErr ArchiveGetPaletteNames(RsrcFile_t* ref, int32_t id, UHandle* names);
// The number of whole Pascal strings after the count of a 'CPST'.
int32_t CPStrCountPresent(uint8_t const* data, uint32_t size);

inline constexpr uint32_t kCPStrCountSize = 4;

// Calls visit(string) for each whole string of a 'CPST' until it returns
// true; that string, or null.
template <class Visit>
uint8_t const* ForEachCPStrName(uint8_t const* data, uint32_t size, Visit visit) {
    for (uint32_t at = kCPStrCountSize; at < size && size - at > data[at];) {
        if (visit(data + at))
            return data + at;
        at += 1u + data[at];
    }
    return nullptr;
}

extern "C" {

// *exists: the palette list of the type holds the name (case ignored).
MgErr ExistsPALMEntry(RsrcFile_t* ref, ConstPStr name, uint32_t fileType, int32_t* exists);

}  // extern "C"
