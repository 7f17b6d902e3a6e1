// The OLE-variant layer. This system has no OLE: an OLE variant datum is a
// slot of one pointer that stays null, flattened as 16 zero bytes, and every
// conversion is a stub.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class BinDataReader;
class BinDataWriter;
class COleVariant;
class TDR;

inline constexpr int32_t kOleVariantFlatSize = 16;

// Default data: nothing done, 0 (the slot keeps what it holds).
MgErr OleVariantInflateDefData(COleVariant** slot);
// Releasing (the flag says whether the slot goes too) and shrinking: 0.
int32_t OleVariantDeflateData(COleVariant** slot, int32_t flag);
int32_t OleVariantShrinkData(COleVariant** slot);
// The data layer's default-value test: 0.
int32_t OleVariantIsDefault(COleVariant* const* slot);
// The in-memory size of a datum: one pointer.
int32_t OleVariantDataSize();
// Writes 16 zero bytes when a writer is given; 16.
int32_t OleVariantFlatten(COleVariant* const* slot, BinDataWriter* writer);
int32_t OleVariantFlatSize(COleVariant* const* slot);
// No OLE variant can be made: the 16 bytes are passed over and the slot is
// left null. 0, or the reader's error when they are not there.
MgErr UnFlattenOleVariant(BinDataReader* reader, COleVariant** slot);
// Nothing changed: 1.
MgErr OleVariantCopy(void const* src, void* dst);
// Not supported: 53.
MgErr ConvertOleVariantData(void const* src, TDR const& srcType, void* dst, TDR const& dstType, int32_t flag);

// Installs the layer into the descriptors' services.
void InstallOleTDServices();
