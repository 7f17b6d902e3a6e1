// The OLE-variant layer. This system has no OLE: no OLE variant is ever
// made, so slots of OLE-variant data stay null and every operation is a stub.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class BinDataReader;
class COleVariant;
class TDR;

// Default data: nothing done, 0 (the slot keeps what it holds).
MgErr OleVariantInflateDefData(COleVariant** slot);
// Releasing (the flag says whether the slot goes too) and shrinking: 0.
int32_t OleVariantDeflateData(COleVariant** slot, int32_t flag);
int32_t OleVariantShrinkData(COleVariant** slot);
// No OLE variant can be made: 2 at once, nothing consumed.
MgErr UnFlattenOleVariant(BinDataReader* reader, COleVariant** slot);
// Nothing changed: 1.
MgErr OleVariantCopy(void const* src, void* dst);
// Not supported: 53.
MgErr ConvertOleVariantData(void const* src, TDR const& srcType, void* dst, TDR const& dstType, int32_t flag);

// Installs the layer into the descriptors' services.
void InstallOleTDServices();
