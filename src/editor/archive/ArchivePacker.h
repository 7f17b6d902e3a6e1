// The zero-suppressed packing of archive members ('CPRF'): the expanded size,
// a bitmap of the non-zero bytes and those bytes in order. The input is read
// through one process-wide 51200-byte copy buffer, freed with the archive code.
#pragma once

#include "manager/files/ByteStream.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"

inline constexpr uint32_t kPackChunk = 51200;

// Packs the rest of the stream into a new handle (*packed null on failure).
MgErr CompDataCompress(ByteStream* stream, UHandle* packed);
// The same over the handle's bytes.
MgErr CompDataCompressHandle(UHandle h, UHandle* packed);
// Frees the copy buffer when it was made.
void ArchiveFreeCopyBuffer();
