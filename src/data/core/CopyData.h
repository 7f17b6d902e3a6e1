// Deep copies, conversions and resets of data by descriptor, in the three
// ways of naming a type, and the array and handle copies compiled code
// calls directly. A copy leaves source and destination independent; a reset
// keeps the datum's storage.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/descriptor/TDHandles.h"

class ZBContext;

extern "C" {

// TDR::CopyData with no context and flags 0.
MgErr CopyData(uint8_t const* flat, void const* src, void* dst);
MgErr CopyDataI16Ptr(uint8_t const* flat, void const* src, void* dst);
// The descriptor from the flat form, then its own reset: 1 for a null
// datum, 42 without a descriptor.
MgErr ResetToDefaultData(uint8_t const* flat, void* data);

}  // extern "C"

MgErr CopyDataTDR(TDR const& td, void const* src, void* dst, int32_t flags, ZBContext* context);
// In the context of the VI running on the calling thread.
MgErr CopyData2DSTM(DSTM const* map, int32_t index, void const* src, void* dst, int32_t flags);
// The context of the VI running on the calling thread, which the execution
// system installs; without it, and outside VI code, none.
using CurrentVIContextProc = ZBContext* (*)();
void SetCurrentVIContextProc(CurrentVIContextProc proc);
// The flat descriptor at offset off of the owner's block, in its context.
MgErr CopyData2HO(DSHandle flat, int32_t off, void const* src, void* dst, int32_t flags);
MgErr CopyDataConvertTDR(TDR const& srcType, TDR const& dstType, void const* src, void* dst, int32_t flags);

// A handle copied by its size; a null source gives an empty handle.
MgErr CopyHandleBySize(UHandle src, UHandle* dst);
// Into a preallocated destination of capacity bytes: 1 for a total above
// it or a source without destination.
MgErr CopyFlatPreallocArray(int32_t capacity, int32_t headerSize, DSHandle src, DSHandle* dst, int32_t dims,
                            int32_t eltSize);

// 1 when td is not an array kind; else CopyArrayData with flags 0.
MgErr CopyArrayDataTDR(TDR const& td, DSHandle src, DSHandle* dst);
// Flag bit 0 changes the Boolean layout of the elements.
MgErr CopyArrayData(TDRArrayBase const& array, DSHandle src, DSHandle* dst, int32_t flags, ZBContext* context);
// Into an array of another element type; a fixed or bounded destination
// keeps its shape, its elements past the source's reset to default.
MgErr CopyArrayDataConvert(TDR const& srcType, TDR const& dstType, DSHandle src, DSHandle* dst);

MgErr ResetToDefaultDataRT(DSTM const* map, int32_t index, void* data);
// Keeps the storage: strings and paths emptied, fixed strings and arrays
// keep their length, variants emptied, the rest zeroed.
MgErr ResetToDefaultDataTDR(TDR const& td, void* data);
MgErr ResetToDefaultArrayData(TDRArray const& array, DSHandle* hv);
// Every element of a strided block of dims (size, stride) pairs.
MgErr ResetToDefaultDataND(TDR const& elt, void* data, int32_t dims, int32_t const* pairs);
