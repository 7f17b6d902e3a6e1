// Positions, sizes and locks of byte-stream files. Position modes: 0 from
// the start, 1 from the end, 2 from the current position.
#pragma once

#include <cstdint>

#include "manager/files/FileManager.h"
#include "typedesc/core/dstm/DSTM.h"

inline constexpr MgErr kFPEndOfFileErr = 4;

bool ValidPositionMode(int32_t mode);
// Moves to offset from the mode's base. A target past the end answers 4 and
// leaves the position; one before the start moves to 0 and answers 4. Mode
// 2 with offset 0 does not move.
MgErr SeekFrom(File fd, int32_t mode, int64_t offset);
// The bytes from the position to the end.
MgErr RemainingBytes(File fd, int64_t* remaining);

extern "C" {

MgErr FPSeek(uint32_t refnum, DSTM const* typeMap, int32_t typeIndex, int16_t mode, int64_t const* offset,
             int64_t* position, int32_t recordSizeFlags, int32_t getOnly);
MgErr FPEOF(uint32_t refnum, DSTM const* typeMap, int32_t typeIndex, int16_t mode, int32_t set, int32_t* eof32,
            int64_t* eof64);
MgErr FPGetOrSetFileSize(uintptr_t refnumOrPath, int32_t pathFlag, DSTM const* typeMap, int32_t typeIndex,
                         int16_t mode, int32_t set, int64_t* size, uint32_t* refnumOut);
MgErr FPLockRange(uint32_t refnum, int16_t mode, int32_t offset, int32_t length, int32_t lock);

}  // extern "C"
