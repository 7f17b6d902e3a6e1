// The binary flatten and unflatten entry points: sizes, flattening into a
// caller's buffer (bounded by its size), into long strings and handles,
// gathering strided runs into one flattened array, and reading back.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class DataSpace;
class ZBContext;

// Byte order 0 big-endian, 2 little-endian, 1 the machine's own with 8-byte
// extended values; another value is reported and gives big-endian.
Endianizer const& EndianizerForByteOrder(int32_t byteOrder);

int32_t FlatSizeTDR(TDR const& td, void const* data, int32_t flags);

// Writes at out, never past out + size: 74 in *err (when given) once the
// datum does not fit. The end of what was written.
uint8_t* FlattenDataTDR(uint8_t* out, uint32_t size, TDR const& td, void const* data, int32_t flags, MgErr* err);
// Without a bound: the caller sized the buffer with FlatSizeTDR.
uint8_t* FlattenDataTDR(uint8_t* out, TDR const& td, void const* data, int32_t flags = 0);

// The same through the run-time transfer writer, for data of the data space
// (may be null) going to a development host.
int32_t TransferFlatSizeTDR(TDR const& td, void const* data, int32_t flags, DataSpace* dsp);
uint8_t* TransferFlattenDataTDR(uint8_t* out, uint32_t size, TDR const& td, void const* data, int32_t flags,
                                DataSpace* dsp, MgErr* err);

// The flattened form in the long string *var (allocated when null), its
// first skip bytes dropped; the writer's error.
MgErr FlattenTDRToLStr(LStrHandle* var, TDR const& td, void const* data, int32_t flags, int32_t skip,
                       Endianizer const& order);
// A handle of exactly the flattened bytes (h, or a new one); null on failure.
DSHandle FlattenTDRToHandle(DSHandle h, TDR const& td, void const* data, int32_t flags, Endianizer const& order);

struct FlattenGatherChunk {
    int32_t count;
    void const* first;
};
// One flattened array of dims dimensions whose elements lie in the chunks,
// written between out and end; the new position. 74 in *err when it does
// not fit (nothing past end), 1 when the chunks hold another count.
uint8_t* FlattenArrayGather(uint8_t* out, uint8_t* end, TDR const& elt, int32_t dims, int32_t const* dimSizes,
                            int32_t chunks, FlattenGatherChunk const* table, MgErr* err);

// Size 0 frees the handle and clears the variable; else resizes or makes it.
MgErr SetFlatHandleSize(DSHandle* var, int32_t size);
MgErr SetFlatHandleSizeClr(DSHandle* var, int32_t size);

// Reads one datum from length bytes at base + offset: the bytes consumed,
// or length + 1 on an error (stored through err when given).
int32_t UnFlattenDataTDR(void const* base, int32_t offset, TDR const& td, void* data, int32_t length, int32_t flags,
                         ZBContext* context, Endianizer const& order, MgErr* err);
// The same by byte order; on an error the datum is emptied in place.
int32_t UnFlattenDataEndianTDR(void const* base, int32_t offset, TDR const& td, void* data, int32_t length,
                               int32_t flags, ZBContext* context, int32_t byteOrder, MgErr* err);

extern "C" {

int32_t FlatSize(uint8_t const* flat, void const* data);
uint8_t* FlattenData(uint8_t* out, uint8_t const* flat, void const* data);

}  // extern "C"
