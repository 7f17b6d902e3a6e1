// The saved form of a data-space type map, resource 'TM80': a saved type
// list with one word per type, the map's entries with their flags, then the
// void type with the map's own flags. DSTM::WriteToResource and
// DSTM::ReadFromResource (declared with the map) are here too.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/MD5.h"
#include "typedesc/core/dstm/DSTM.h"

inline constexpr uint32_t kDSTMResourceType = 0x544D3830;  // 'TM80'
// Files of this version and before hold no map that can be read.
inline constexpr uint32_t kDSTMLastUnreadableVersion = 0x08002128;
// Files of this version and before may lack the flags of old kinds.
inline constexpr uint32_t kDSTMLastOldFlagsVersion = 0x08006014;

// The flags an entry read from a file of that version gets: old front-panel
// data-connection data gain 0x4, else old chart-history data 0x10.
uint32_t DSTMFlagsOfOldEntry(TDR const& td, uint32_t flags, uint32_t fileVersion);

// Appends the entries of a saved map (the block of a 'TM80' resource) read at
// the file's version in the context, as DSTM::ReadFromResource does. 42 for a
// list without its closing type.
MgErr ReadDSTMFromBlock(DSTM* map, DSHandle block, uint32_t fileVersion, ZBContext* context,
                        int32_t* headerChanged);

// The MD5 digest of the map's saved form at the current version, entry bits
// 0x800 and 0x1000 and the map's flags left out; all zeros on any failure.
void GetDSTMTypeSignature(MD5Digest* digest, DSTM const* map);
