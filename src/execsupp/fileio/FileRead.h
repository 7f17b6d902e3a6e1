// Byte-stream reads: typed data in a chosen byte order (one datum or an
// array of a given or unknown count), bytes into a string, and lines.
// Every count and size is checked against the bytes the file really holds
// before anything is allocated; a short file gives 4 with what was read.
#pragma once

#include <cstdint>

#include "manager/files/FileManager.h"
#include "manager/report/LStr.h"
#include "typedesc/core/dstm/DSTM.h"

class DataSpace;

// Flag bit of the reads that selects the 4.x flattened format.
inline constexpr int32_t kFPRead4xFormat = 0x400000;

// Chunks of the line reader.
inline constexpr int32_t kFPLineChunk = 1024;

// One line from the position: up to a CR, LF or CR LF, which the line keeps,
// or up to limit bytes (limit > 0) or the end of the file (4).
MgErr FPReadLine(File fd, int32_t limit, LStrHandle* line);

// The position block of FPReadText.
struct FPTextPosition {
    uint32_t refnum;
    int32_t mode;
    int64_t offset;
};

// The parameter block of FPReadConvert.
struct FPReadConvertBlock {
    uint32_t refnum;
    DSTM const* refnumMap;
    int32_t refnumTypeIndex;
    int32_t mode;
    int64_t offset;
    DSTM const* readMap;
    int32_t readTypeIndex;
    int32_t convert;
};

extern "C" {

MgErr FPReadBinary(uintptr_t refnumOrPath, int32_t pathFlag, uint32_t* refnumOut, int32_t* count, void* data,
                   DSTM const* typeMap, int32_t countTypeIndex, int32_t readTypeIndex, int32_t outputTypeIndex,
                   int32_t byteOrder, int32_t flags, DataSpace* ds);
MgErr FPReadText(uintptr_t refnumOrPath, int32_t pathFlag, FPTextPosition* position, int32_t* count,
                 int32_t lineFlag, int32_t convert, void* data, DSTM const* typeMap, int32_t typeIndex,
                 int32_t secondTypeIndex, uint32_t* refnumOut, int32_t flags, DataSpace* ds);
MgErr FPReadConvert(FPReadConvertBlock* block, int32_t* count, int32_t lineFlag, int64_t* positionOut, void* data,
                    DSTM const* typeMap, int32_t outputTypeIndex, int32_t countTypeIndex, int32_t flags,
                    DataSpace* ds);

}  // extern "C"
