// The descriptive resources of a VI or custom control that a VI library keeps
// beside each such member: icons, connector-pane and panel types, the
// description, help path and tag, and the title.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZbString.h"
#include "typedesc/core/refcount/TDRefCountedPtr.h"

struct RsrcFile_t;

inline constexpr uint32_t kResTypeICON = 0x49434F4E;  // 'ICON'
inline constexpr uint32_t kResTypeIcl8 = 0x69636C38;  // 'icl8'
inline constexpr uint32_t kResTypeSTRG = 0x53545247;  // 'STRG'
inline constexpr uint32_t kResTypeHLPP = 0x484C5050;  // 'HLPP'
inline constexpr uint32_t kResTypeHLPT = 0x484C5054;  // 'HLPT'
inline constexpr uint32_t kResTypeHLPX = 0x484C5058;  // 'HLPX'
inline constexpr uint32_t kResTypeTITL = 0x5449544C;  // 'TITL'

// Owns its handles and holds its descriptors until they are written.
struct VIPaletteInfo {
    UHandle icon = nullptr;
    UHandle icl8 = nullptr;
    TDImpPtr conPane;
    TDImpPtr conPane2;
    TDImpPtr panel2;
    UHandle description = nullptr;
    UHandle helpPath = nullptr;
    UHandle helpTag = nullptr;
    UHandle title = nullptr;
    bool hasExamples = false;

    VIPaletteInfo() = default;
    ~VIPaletteInfo();
    VIPaletteInfo(VIPaletteInfo const&) = delete;
    VIPaletteInfo& operator=(VIPaletteInfo const&) = delete;
};

// True when the file has an 'HLPX' of the id whose first word is not 0.
bool HasExamplesResource(RsrcFile_t* file, int32_t id);

// Fills the record from the VI's own resources (id 0) of the open file; the
// types are read in the version. A missing resource leaves its field empty;
// the connector-pane type's error ends the read.
MgErr ReadVIPaletteInfo(RsrcFile_t* file, VIPaletteInfo* info, uint32_t version);
// Opens the VI file read-only for ReadVIPaletteInfo.
MgErr ReadVIPaletteInfoFromFile(Path_t** path, VIPaletteInfo* info, uint32_t version);
// Adds what the record holds to the archive under the member id with the
// member's name; each field the archive took is cleared. The connector-pane
// type is always written. The first error ends it.
MgErr WriteVIPaletteInfo(RsrcFile_t* archive, VIPaletteInfo* info, ConstPStr name, int32_t id, uint32_t version);
