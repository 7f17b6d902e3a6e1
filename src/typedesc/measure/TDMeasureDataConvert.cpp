// The conversion of measurement data: into measurement data through the
// flavors' classes, dynamic data through the dynamic-data conversion, and
// otherwise the sample array "Y", element 2 of the carried cluster: a
// waveform becomes a number as its last sample and anything else as its
// sample array; an empty one gives the destination's default value.
#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "typedesc/core/descriptor/TDDataOps.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/measure/TDCarriedCluster.h"
#include "typedesc/measure/TDMeasureData.h"
#include "typedesc/measure/TDMeasureReport.h"
#include "typedesc/measure/TDWaveformParts.h"
#include "typedesc/measure/TDMeasureServices.h"

namespace {

constexpr int32_t kDimSize = 4;

TDR CarriedHandle(TDImp const* td) {
    auto const* mdt = dynamic_cast<TDMeasureDataImp const*>(td);
    return mdt ? TDR(mdt->GetClusterTDImp(), 1) : TDR();
}

// Offset of the last sample in the block of the array "Y" of elt, its
// dimension sizes first: 0 with *none when it holds no sample; -1 when the
// block does not hold what its sizes claim.
int64_t LastSampleOffset(UHandle h, TDImp const* y, TDImp const* elt, bool* none) {
    int32_t const dims = measure::ArrayDimCount(y);
    int32_t const eltSize = elt->DataSizeCore(0);
    int64_t const block = DSGetHandleSize(h);
    if (dims < 0 || eltSize < 0 || block < int64_t{kDimSize} * dims)
        return -1;
    int64_t n = 1;
    for (int32_t i = 0; i < dims; ++i) {
        int32_t size = 0;
        MoveBlock(*h + kDimSize * i, &size, sizeof size);
        n = size > 0 ? n * size : 0;
        if (n > block)
            return -1;
    }
    *none = n == 0;
    int64_t const last = elt->AlignDatumCore(kDimSize * dims, 0) + (n - 1) * eltSize;
    return *none ? 0 : last + eltSize <= block ? last : -1;
}

}  // namespace

MgErr TDMeasureDataImp::CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const {
    if (dst->IsMDT())
        return measure::CopyConvertMeasureData(src, dstData, GetFlavor(), dst->GetFlavor(), options,
                                               CarriedHandle(this), CarriedHandle(dst));
    if (IsRapidelDynamic())
        return measure::CopyConvertDynamicData(src, dstData, GetFlavor(), static_cast<int16_t>(-dst->GetTypeCode()),
                                               options, TDR(TDImpPtr(const_cast<TDMeasureDataImp*>(this)), 1),
                                               TDR(TDImpPtr(const_cast<TDImp*>(dst)), 1));
    if (!HasCarriedCluster(__LINE__))
        return mgArgErr;
    TDImp const* const y = measure::CarriedElt(m_cluster.get(), measure::kSampleArrayElt);
    if (!y || !y->IsArrayBase())
        return ReportRefusedConversion(kTDMeasureDataModule, __LINE__, dst, this);
    auto const* place =
        static_cast<uint8_t const*>(src) + measure::CarriedEltOffset(m_cluster.get(), measure::kSampleArrayElt);
    auto const h = measure::SlotPointer<uChar*>(place);
    if (!h || !*h)
        return dst->ResetToDefaultData(dstData);
    TDImp const* const elt = y->GetEltTDImp();
    if (!IsAnalogWaveform() || !IsNumericTypeCode(dst->GetTypeCode()) || !elt)
        return CopyDataConvertImp(y, dst, place, dstData, options);
    bool none = false;
    int64_t const last = LastSampleOffset(h, y, elt, &none);
    if (last < 0)
        return ReportRefusedConversion(kTDMeasureDataModule, __LINE__, dst, this);
    if (none)
        return dst->ResetToDefaultData(dstData);
    return CopyDataConvertImp(elt, dst, *h + last, dstData, options);
}
