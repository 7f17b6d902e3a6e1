// Byte-stream writes: data of any type in a chosen byte order, with or
// without the sizes of arrays and strings in front, and text lines.
#pragma once

#include <cstdint>

#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/descriptor/TDHandles.h"

// Flag bits of the writes.
inline constexpr int32_t kFPWrite4xFormat = 0x1;
inline constexpr int32_t kFPWriteConvertEOL = 0x2;
inline constexpr int32_t kFPWritePrepend = 0x4;
inline constexpr int32_t kFPWriteTextConvertEOL = 0x2000000;

// The version word of the 4.x flattened format.
inline constexpr uint32_t kFP4xFlatVersion = 0x04502003;

struct BinaryWriteArgs {
    bool prepend = false;
    int32_t mode = 2;  // position mode
    int64_t offset = 0;
    int64_t* positionOut = nullptr;
    bool convertEOL = false;
    int32_t flattenFlags = 0;  // 1: the 4.x format
    Endianizer const* order = &kBigEndianizer;
};

// The write core: the datum of the type at the position given, on the
// refnum's stream.
MgErr FPBinaryWrite(uint32_t refnum, TDR const& td, void const* data, BinaryWriteArgs const& args);

extern "C" {

MgErr FPWriteBinary(uintptr_t refnumOrPath, int32_t pathFlag, void const* data, DSTM const* typeMap,
                    int32_t typeIndex, uint32_t* refnumOut, int32_t flags, int32_t byteOrder);
MgErr FPWrite(uint32_t refnum, DSTM const* typeMap, int32_t refnumTypeIndex, int16_t mode, int64_t offset,
              int32_t dataTypeIndex, void const* data, int64_t* positionOut, int32_t flags);
MgErr FPWriteText(uintptr_t refnumOrPath, int32_t pathFlag, void const* data, DSTM const* typeMap, int32_t typeIndex,
                  uint32_t* refnumOut, int32_t flags);

}  // extern "C"
