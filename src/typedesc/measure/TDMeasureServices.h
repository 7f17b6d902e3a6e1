// The services of the variant, measurement-data and OLE-variant layers that
// the descriptors of this family call, each with what it gives while its
// layer is not installed (TDServices.h).
#pragma once

#include <cstdint>
#include <cstring>

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TD.h"

class BinDataReader;
class COleVariant;
class MDTBuiltIn;
class TDR;
class ZbVariant;

namespace measure {

MgErr VariantCreate(ZbVariant** slot);
MgErr VariantDestroy(ZbVariant* variant);
MgErr VariantSetToEmpty(ZbVariant** slot);
MgErr VariantCopy(ZbVariant const* src, ZbVariant** dst);
MgErr UnflattenVariant(BinDataReader* reader, ZbVariant** slot);
MgErr GetVariantData(ZbVariant const* variant, void* dst, TDR const& type);
int32_t VariantReleaseContents(ZbVariant* variant);
int32_t VariantByteSize(ZbVariant const* variant);
int32_t VariantCompare(ZbVariant const* a, ZbVariant const* b);

MDTBuiltIn* MeasureDataClass(int32_t flavor);
MgErr InflateDefMeasureData(MDTBuiltIn const* cls, void* data, int32_t mode, TDR const& carried);
// Without the layer: the carried cluster's shape.
int32_t MeasureDataShape(MDTBuiltIn const* cls, ShapeType shape, TDR const& carried);
MgErr CopyConvertMeasureData(void const* src, void* dst, int32_t srcFlavor, int32_t dstFlavor, int32_t mode,
                             TDR const& srcType, TDR const& dstType);
MgErr CopyConvertDynamicData(void const* src, void* dst, int32_t srcKind, int32_t dstKind, int32_t mode,
                             TDR const& srcType, TDR const& dstType);

MgErr OleVariantInflateDefData(COleVariant** slot);
int32_t OleVariantDeflateData(COleVariant** slot, int32_t flag);
int32_t OleVariantShrinkData(COleVariant** slot);
MgErr UnflattenOleVariant(BinDataReader* reader, COleVariant** slot);
MgErr OleVariantCopy(void const* src, void* dst);
MgErr ConvertOleVariantData(void const* src, TDR const& srcType, void* dst, TDR const& dstType, int32_t flag);

// The pointer held in a slot of one pointer, which need not be aligned.
template <class T>
T* SlotPointer(void const* slot) {
    T* p = nullptr;
    std::memcpy(&p, slot, sizeof p);
    return p;
}

}  // namespace measure
