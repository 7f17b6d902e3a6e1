/*
 * Connects the data operations to two sets of function pointers: the descriptors' services and the
 * numbered slots of the generated-code callback table. The small functions at the top adapt member
 * calls, and a call with an extra argument, to the plain signatures that the services hold. The
 * first installer writes the services object in place, then hands over the flat-size procedure and
 * runs the VI flex installer. The second passes a constant table to the slot installer and returns
 * its answer. Neither installer calls the other, and some functions, such as CopyLStr and
 * ZbVariantCopy, go into both sets.
 */
#include "data/DataTDServices.h"

#include "data/arrays/ArrayInsertDelete.h"
#include "data/arrays/ArrayReshape.h"
#include "data/arrays/ArrayTransforms.h"
#include "data/arrays/SignalArrays.h"
#include "data/arrays/StringReplace.h"
#include "data/core/ArraySizing.h"
#include "data/core/CopyData.h"
#include "data/core/DataSize.h"
#include "data/core/DefaultData.h"
#include "data/core/FlatResize.h"
#include "data/core/FlatSize.h"
#include "data/core/PathCopy.h"
#include "data/core/StringCopy.h"
#include "data/flatten/FlatStringNodes.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "data/flatten/TypeCast.h"
#include "data/flatten/ZbVariantFlatten.h"
#include "data/measure/MDTBuiltIn.h"
#include "data/measure/MDTCopyConvert.h"
#include "data/measure/MDTDynamicData.h"
#include "data/measure/MDTRegistry.h"
#include "data/measure/WaveformFixup.h"
#include "data/measure/WaveformObjects.h"
#include "data/mutation/LockFlat.h"
#include "data/variant/ZbVariant.h"
#include "data/variant/ZbVariantAttributeAPI.h"
#include "data/variant/ZbVariantGDataAPI.h"
#include "data/viflex/VIFlexServices.h"
#include "data/xml/XmlEntryPoints.h"
#include "manager/app/GenCallbackSlots.h"
#include "typedesc/container/TDArrayData.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/core/descriptor/TDUtility.h"

namespace {

// A null class is an expected input, since MDTClassFromFlavor gives null for flavor 4; it is
// answered with mgArgErr before data is touched.
MgErr InflateDefMeasureDataOf(MDTBuiltIn const* cls, void* data, int32_t mode, TDR const& carried) {
    return cls ? cls->InflateDefMeasureData(static_cast<unsigned char*>(data), mode, carried) : mgArgErr;
}

// Has no way to report an error: a null class gives shape 0, the same value MDTBuiltIn::DataShape
// gives when there is no carried cluster.
int32_t DataShapeOf(MDTBuiltIn const* cls, ShapeType shape, TDR const& carried) {
    return cls ? cls->DataShape(shape, carried) : 0;
}

// A null variant gives an empty descriptor pointer, so a caller must test the result before using
// it.
TDImpPtr VariantTypeOf(ZbVariant const* variant) {
    return variant ? variant->GetType().GetTDImpPtr() : TDImpPtr();
}

// Fixes the third argument of FlatSizeTDR at 0, because the procedure handed to SetFlatSizeProc
// takes only a descriptor and a datum.
int32_t CurrentFlatSize(TDR const& td, void const* data) {
    return FlatSizeTDR(td, data, 0);
}

// Passes a null data pointer with the type, so the caller supplies a type and no datum; apart from
// the null check, the error is the one SetContents returns.
MgErr SetVariantTypeOf(ZbVariant* variant, TDR const& type) {
    return variant ? variant->SetContents(nullptr, type, 1, 0, 0) : mgArgErr;
}

}  // namespace

// Each assignment takes effect as soon as its line has run, so descriptor code running meanwhile
// could find only part of the services set. Repeating the assignments stores the same functions
// again.
void InstallDataTDServices() {
    TDServices& services = GetTDServices();
    services.copyLStr = CopyLStr;
    services.copyLStrRun = CopyLStrRun;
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
    services.variantCompare = ZbVariantCompare;
    services.storeIntoVariant = StoreIntoZbVariant;
    services.variantType = VariantTypeOf;
    services.setVariantType = SetVariantTypeOf;
    // The class found here is what the next two services take as their first argument. They go
    // through wrappers because a virtual member function cannot be stored as a plain function
    // pointer.
    services.measureDataClass = MDTClassFromFlavor;
    services.inflateDefMeasureData = InflateDefMeasureDataOf;
    services.measureDataShape = DataShapeOf;
    services.copyConvertMeasureData = CopyConvertMeasureData;
    services.convertDynamicData = CopyConvertDynamicDataTyped;
    // The flat-size procedure is not a field of the services object, so it has its own setter.
    SetFlatSizeProc(CurrentFlatSize);
    InstallVIFlexServices();
}

MgErr InstallDataGenCallbacks() {
    // The copies of measurement data through the kinds' own types.
    using MeasureDataCopy = MgErr (*)(void const*, void*, int32_t, int32_t, int32_t);
    // The number ties a function to its slot, and rows are grouped by operation rather than
    // sorted, so a new row needs the right number, not a particular place. The array is static and
    // outlives the call. The two measurement-data rows also name the five-argument type
    // MeasureDataCopy, which has no parameters for carried descriptors.
    static const GenCallbackSlot kSlots[] = {
        ZB_GEN_SLOT(506, LockFlat),         ZB_GEN_SLOT(507, UnlockUnflat),
        ZB_GEN_SLOT(508, CountDSHandles_Old), ZB_GEN_SLOT(516, AlignDatum),       ZB_GEN_SLOT(522, FlatArrayResize),
        ZB_GEN_SLOT(523, FlatVectorResize), ZB_GEN_SLOT(524, FlatHandleResize),
        ZB_GEN_SLOT(525, ArrayResizeDSTM),  ZB_GEN_SLOT(526, VectorResizeRT),
        ZB_GEN_SLOT(527, SetArraySizeDSTM), ZB_GEN_SLOT(539, CopyLStr),
        ZB_GEN_SLOT(540, CopySString),      ZB_GEN_SLOT(541, CopyPath),
        ZB_GEN_SLOT(544, CopyBndFixString), ZB_GEN_SLOT(545, CopySBndFixString),
        ZB_GEN_SLOT(564, NArrayElts),       ZB_GEN_SLOT(565, NSubArrayElts),
        ZB_GEN_SLOT(699, SetArraySzAndInflateNewEltDSTM),
        ZB_GEN_SLOT(482, ResetToDefaultDataRT),       ZB_GEN_SLOT(528, DeflateDataWithStandardTop),
        ZB_GEN_SLOT(529, DeflateData_Old),            ZB_GEN_SLOT(530, DeflateSubData_OldDSTM),
        ZB_GEN_SLOT(531, InflateDefData_Old),         ZB_GEN_SLOT(537, CopyData2HO),
        ZB_GEN_SLOT(538, CopyData2DSTM),              ZB_GEN_SLOT(542, CopyFlatArray),
        ZB_GEN_SLOT(543, CopyFlatPreallocArray),      ZB_GEN_SLOT(623, InflateDefDataForCIN),
        ZB_GEN_SLOT(624, InflateDefDataForCINDSTM),
        ZB_GEN_SLOT(566, RotateArray),                ZB_GEN_SLOT(567, RotateSubArray),
        ZB_GEN_SLOT(570, TransposeArray),             ZB_GEN_SLOT(571, ReverseArray),
        ZB_GEN_SLOT(601, ReplaceSubString),           ZB_GEN_SLOT(602, SearchReplaceString),
        ZB_GEN_SLOT(517, FlattenInZBStr_Old),         ZB_GEN_SLOT(518, FlattenInZBStr_OldForNME),
        ZB_GEN_SLOT(519, FlattenInZBStr_OldForNMEEndnzr), ZB_GEN_SLOT(520, UnFlattenZBStrConvert_OldEndnzr),
        ZB_GEN_SLOT(521, TypeCastConvert),            ZB_GEN_SLOT(723, FlattenInZBXML),
        ZB_GEN_SLOT(724, UnFlattenInZBXML),
        ZB_GEN_SLOT(568, ReshapeArray),               ZB_GEN_SLOT(569, ReshapeSubArray),
        ZB_GEN_SLOT(574, InitArray),                  ZB_GEN_SLOT(575, InsertIntoArray),
        ZB_GEN_SLOT(576, DeleteFromArray),            ZB_GEN_SLOT(727, VectorSwapReplaceElt),
        ZB_GEN_SLOT(742, MergeSignalsRT),             ZB_GEN_SLOT(743, SplitSignalsRT),
        ZB_GEN_SLOT(547, GetComVTable),               ZB_GEN_SLOT(781, PrimitiveDDTFixup),
        ZB_GEN_SLOT_AS(546, CopyConvertMeasureData, MeasureDataCopy),
        ZB_GEN_SLOT_AS(754, CopyConvertDynamicData, MeasureDataCopy),
        ZB_GEN_SLOT(548, ZbVariantCompare),           ZB_GEN_SLOT(549, ZbVariantCopy),
        ZB_GEN_SLOT(550, ZbVariantIsEmpty),           ZB_GEN_SLOT(551, ZbVariantSetToEmpty),
        ZB_GEN_SLOT(558, ZbVariantSetAttribute),      ZB_GEN_SLOT(559, ZbVariantGetAttribute),
        ZB_GEN_SLOT(560, ZbVariantAttributeDestroy),  ZB_GEN_SLOT(561, ZbVariantGetAllAttributes),
        ZB_GEN_SLOT(709, ZbVariantCreate),            ZB_GEN_SLOT(710, ZbVariantDestroy),
        ZB_GEN_SLOT(722, SetEventNodeVariantData),
        // The descriptors' own, which compiled code reaches through this layer.
        ZB_GEN_SLOT(813, MakeTDRFromDSTM),            ZB_GEN_SLOT(814, ClearTDR),
    };
    // The division gives the row count and follows the table as rows are added: three rows of 16
    // bytes would give 48 / 16 = 3. It holds only while kSlots is an array, not a pointer.
    return InstallGenCallbackSlots(kSlots, sizeof kSlots / sizeof kSlots[0]);
}

