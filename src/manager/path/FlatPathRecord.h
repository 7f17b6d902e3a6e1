// The portable form of a path inside flattened data, files and protocol packets:
//
//   "PTH0", uint32 L (4 + component bytes; 0 for no path), int16 type, int16 count, components
//
// A missing path is "PTH0", L = 0 and four zero bytes. The exported functions use big-endian
// fields; the typed streams pass their own converter.
#pragma once

#include <cstdint>

#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

// The record's size; with an output buffer the record is also written when the buffer gives
// room for it. A null converter is the big-endian one.
uint32_t WriteFlatPath(Path_t** p, OutputBuf* out, Endianizer const* e);

// Reads one record into the caller's variable (allocating when it holds null; a null variable
// skips the record). A record without the magic, or whose type, count and components do not
// exactly fill its length, is refused with 74. A missing-path record gives 0 into a variable
// holding null and 1 into one that holds a handle (which stays unchanged).
MgErr ReadFlatPath(InputBuf* in, Path_t*** var, Endianizer const* e);

extern "C" {

// Writes the record into buf (when given) and returns its size.
int32_t FFlattenPath(Path_t** p, void* buf);
// Reads a record from a buffer the caller vouches for; the bytes consumed, 0 on any failure.
int32_t FUnFlattenPath(void const* buf, Path_t*** var);
// Reads a record from len bytes; the bytes consumed, len + 1 on any failure.
int32_t FUnFlattenPathFromBuffer(void const* buf, Path_t*** var, int32_t len);

}  // extern "C"
