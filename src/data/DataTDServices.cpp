#include "data/DataTDServices.h"

#include "data/ArrayInsertDelete.h"
#include "data/ArrayReshape.h"
#include "data/ArraySizing.h"
#include "data/ArrayTransforms.h"
#include "data/CopyData.h"
#include "data/DataSize.h"
#include "data/DefaultData.h"
#include "data/FlatResize.h"
#include "data/FlatStringNodes.h"
#include "data/LockFlat.h"
#include "data/MDTBuiltIn.h"
#include "data/MDTCopyConvert.h"
#include "data/MDTDynamicData.h"
#include "data/MDTRegistry.h"
#include "data/PathCopy.h"
#include "data/SignalArrays.h"
#include "data/StringCopy.h"
#include "data/StringReplace.h"
#include "data/TypeCast.h"
#include "data/VIFlexDataReader.h"
#include "data/WaveformFixup.h"
#include "data/WaveformObjects.h"
#include "data/XmlEntryPoints.h"
#include "data/ZbVariant.h"
#include "data/ZbVariantFlatten.h"
#include "manager/app/GenCallbackSlots.h"
#include "typedesc/container/TDArrayData.h"
#include "typedesc/core/TDServices.h"

namespace {

MgErr InflateDefMeasureDataOf(MDTBuiltIn const* cls, void* data, int32_t mode, TDR const& carried) {
    return cls ? cls->InflateDefMeasureData(static_cast<unsigned char*>(data), mode, carried) : mgArgErr;
}

int32_t DataShapeOf(MDTBuiltIn const* cls, ShapeType shape, TDR const& carried) {
    return cls ? cls->DataShape(shape, carried) : 0;
}

TDImpPtr VariantTypeOf(ZbVariant const* variant) {
    return variant ? variant->GetType().GetTDImpPtr() : TDImpPtr();
}

MgErr SetVariantTypeOf(ZbVariant* variant, TDR const& type) {
    return variant ? variant->SetContents(nullptr, type, 1, 0, 0) : mgArgErr;
}

}  // namespace

void InstallDataTDServices() {
    TDServices& services = GetTDServices();
    services.copyLStr = CopyLStr;
    services.copyBndFixString = CopyBndFixString;
    services.copySString = CopySString;
    services.copySBndFixString = CopySBndFixString;
    services.copyPath = CopyPath;
    services.variantCreate = ZbVariantCreate;
    services.variantDestroy = ZbVariantDestroy;
    services.variantSetToEmpty = ZbVariantSetToEmpty;
    services.variantCopy = ZbVariantCopy;
    services.unflattenVariant = UnFlattenZbVariant;
    services.getVariantData = GetZbVariantData;
    services.variantReleaseContents = ZbVariantReleaseContents;
    services.variantByteSize = ZbVariantByteSize;
    services.storeIntoVariant = StoreIntoZbVariant;
    services.variantType = VariantTypeOf;
    services.setVariantType = SetVariantTypeOf;
    services.measureDataClass = MDTClassFromFlavor;
    services.inflateDefMeasureData = InflateDefMeasureDataOf;
    services.measureDataShape = DataShapeOf;
    services.copyConvertMeasureData = CopyConvertMeasureData;
    services.convertDynamicData = CopyConvertDynamicDataTyped;
    InstallVIFlexPacketCheck();
}

#define ZB_DATA_SLOT(number, routine) {number, #routine, reinterpret_cast<uintptr_t>(&routine)}

MgErr InstallDataGenCallbacks() {
    static const GenCallbackSlot kSlots[] = {
        ZB_DATA_SLOT(506, LockFlat),         ZB_DATA_SLOT(507, UnlockUnflat),
        ZB_DATA_SLOT(508, CountDSHandles_Old), ZB_DATA_SLOT(516, AlignDatum),       ZB_DATA_SLOT(522, FlatArrayResize),
        ZB_DATA_SLOT(523, FlatVectorResize), ZB_DATA_SLOT(524, FlatHandleResize),
        ZB_DATA_SLOT(525, ArrayResizeDSTM),  ZB_DATA_SLOT(526, VectorResizeRT),
        ZB_DATA_SLOT(527, SetArraySizeDSTM), ZB_DATA_SLOT(539, CopyLStr),
        ZB_DATA_SLOT(540, CopySString),      ZB_DATA_SLOT(541, CopyPath),
        ZB_DATA_SLOT(544, CopyBndFixString), ZB_DATA_SLOT(545, CopySBndFixString),
        ZB_DATA_SLOT(564, NArrayElts),       ZB_DATA_SLOT(565, NSubArrayElts),
        ZB_DATA_SLOT(699, SetArraySzAndInflateNewEltDSTM),
        ZB_DATA_SLOT(482, ResetToDefaultDataRT),       ZB_DATA_SLOT(528, DeflateDataWithStandardTop),
        ZB_DATA_SLOT(529, DeflateData_Old),            ZB_DATA_SLOT(530, DeflateSubData_OldDSTM),
        ZB_DATA_SLOT(531, InflateDefData_Old),         ZB_DATA_SLOT(537, CopyData2HO),
        ZB_DATA_SLOT(538, CopyData2DSTM),              ZB_DATA_SLOT(542, CopyFlatArray),
        ZB_DATA_SLOT(543, CopyFlatPreallocArray),      ZB_DATA_SLOT(623, InflateDefDataForCIN),
        ZB_DATA_SLOT(624, InflateDefDataForCINDSTM),
        ZB_DATA_SLOT(566, RotateArray),                ZB_DATA_SLOT(567, RotateSubArray),
        ZB_DATA_SLOT(570, TransposeArray),             ZB_DATA_SLOT(571, ReverseArray),
        ZB_DATA_SLOT(601, ReplaceSubString),           ZB_DATA_SLOT(602, SearchReplaceString),
        ZB_DATA_SLOT(517, FlattenInZBStr_Old),         ZB_DATA_SLOT(518, FlattenInZBStr_OldForNME),
        ZB_DATA_SLOT(519, FlattenInZBStr_OldForNMEEndnzr), ZB_DATA_SLOT(520, UnFlattenZBStrConvert_OldEndnzr),
        ZB_DATA_SLOT(521, TypeCastConvert),            ZB_DATA_SLOT(723, FlattenInZBXML),
        ZB_DATA_SLOT(724, UnFlattenInZBXML),
        ZB_DATA_SLOT(568, ReshapeArray),               ZB_DATA_SLOT(569, ReshapeSubArray),
        ZB_DATA_SLOT(574, InitArray),                  ZB_DATA_SLOT(575, InsertIntoArray),
        ZB_DATA_SLOT(576, DeleteFromArray),            ZB_DATA_SLOT(727, VectorSwapReplaceElt),
        ZB_DATA_SLOT(742, MergeSignalsRT),             ZB_DATA_SLOT(743, SplitSignalsRT),
        ZB_DATA_SLOT(547, GetComVTable),               ZB_DATA_SLOT(781, PrimitiveDDTFixup),
    };
    for (GenCallbackSlot const& s : kSlots)
        if (MgErr err = InstallGenCallbackSlot(s.slot, s.name, s.address))
            return err;
    return mgNoErr;
}

#undef ZB_DATA_SLOT
