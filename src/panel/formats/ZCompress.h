// Compressed data blocks: a handle holding a big-endian uint32 expanded size
// followed by a zlib stream of the expanded bytes.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

// Expanded sizes above this are refused with 74 before anything is allocated.
inline constexpr uint32_t kZDefaultMaxUncompressedSize = 256u * 1024u * 1024u;

extern "C" {

// The level ZCompressDataAtDefaultLevel uses: 6 until InitZCompressLevel reads
// "ZCompressLevel" (clamped to 0..9).
extern int32_t gZCompressLevel;

// Reads "ZCompressLevel" over gZCompressLevel; the configuration read's result.
MgErr InitZCompressLevel(void);

// Compresses the whole of source into a new block in *destination.
// 1 bad argument (level outside 0..9 included) or buffer error, 2 memory full.
// On failure *destination is null.
MgErr ZCompressData(UHandle source, UHandle* destination, int32_t level);
MgErr ZCompressDataAtDefaultLevel(UHandle source, UHandle* destination);

// Expands the block in source into a new handle in *destination.
// 1 bad argument, 2 memory full, 74 corrupt block (the stored size above the
// cap included). On failure *destination is null.
MgErr ZUncompressData(UHandle source, UHandle* destination);

// Block accessors; a block shorter than its size field reads as size 0.
uint32_t ZGetUncompressedSize(UHandle block);
void ZSetUncompressedSize(UHandle block, uint32_t size);
uint32_t ZGetCompressedSize(UHandle block);
uChar* ZGetCompressedData(UHandle block);

}  // extern "C"

// The cap on a block's stored expanded size (default kZDefaultMaxUncompressedSize);
// 0 restores the default.
void ZSetMaxUncompressedSize(uint32_t bytes);
uint32_t ZGetMaxUncompressedSize(void);
