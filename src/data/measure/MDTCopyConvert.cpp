#include "data/measure/MDTCopyConvert.h"

#include "data/core/CopyData.h"
#include "data/core/TDParts.h"
#include "data/dataptr/ZBDataPtrIterator.h"
#include "data/measure/MDTBuiltIn.h"
#include "data/measure/MDTDynamicData.h"
#include "data/measure/MDTRegistry.h"
#include "manager/report/DebugStream.h"
#include "typedesc/measure/TDMeasureFlavor.h"
#include "typedesc/measure/TDMeasureHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/mdtmgr";

enum : int32_t { kYField = 2, kCurrentFields = 5, kOldFields = 6 };

int32_t FieldCount(TDR const& carried) {
    return carried.IsClust() ? carried.GetTDImpPtr()->GetNumElts() : -1;
}

// A field read or written as Float64 seconds: a real number, or a time
// stamp that holds its 16 bytes.
bool IsSecondsField(TDR const& field) {
    if (field.IsTimestamp())
        return field.DataSizeCore(0) == 16;
    int32_t const code = field.GetTypeCode();
    return (code >= 0x01 && code <= 0x0B) || (code >= 0x19 && code <= 0x1B);
}

bool HasWaveformFields(TDR const& carried, int32_t fields) {
    if (FieldCount(carried) != fields)
        return false;
    ZBDataPtrIterator const it(ZBDataPtr(carried, nullptr));
    return IsSecondsField(it.Current().Type()) && IsSecondsField(it.Advance(1).Current().Type());
}

// A converting copy between clusters of one element count; 1 otherwise.
MgErr ConvertClusters(TDR const& from, TDR const& to, void const* src, void* dst, int32_t flags) {
    if (from.IsClust() != to.IsClust() || (from.IsClust() && FieldCount(from) != FieldCount(to)))
        return mgArgErr;
    return CopyDataConvertTDR(from, to, src, dst, flags);
}


bool IsWaveformFlavor(int32_t flavor) {
    return IsAnalogWaveformFlavor(flavor) || flavor == kDigitalWaveformFlavor;
}

}  // namespace

MgErr CopyConvertMeasureData(void const* src, void* dst, int32_t srcFlavor, int32_t dstFlavor, int32_t flags,
                             TDR const& srcCarried, TDR const& dstCarried) {
    if (srcFlavor < 0 || dstFlavor < 0)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Outdated CopyConvertMeasureData call";
    if (dstFlavor == kDynamicDataFlavor && srcFlavor != kDynamicDataFlavor)
        return ConvertDynamicData(src, dst, srcFlavor, dstFlavor, flags, srcCarried, dstCarried);
    if (IsWaveformFlavor(srcFlavor) && IsWaveformFlavor(dstFlavor) &&
        (srcFlavor == kOldFloat64WaveformFlavor) != (dstFlavor == kOldFloat64WaveformFlavor))
        return CopyConvertOldWaveform(srcCarried, dstCarried, src, dst, srcFlavor != kOldFloat64WaveformFlavor);
    MDTBuiltIn const* const from = MDTClassFromFlavor(srcFlavor);
    MDTBuiltIn const* const to = MDTClassFromFlavor(dstFlavor);
    if (!from || !to)
        return mgArgErr;
    return to->CopyFromMDT(from, static_cast<unsigned char const*>(src), static_cast<unsigned char*>(dst), flags,
                           srcCarried, dstCarried);
}

MgErr CopyConvertMeasureData(void const* src, void* dst, int32_t srcFlavor, int32_t dstFlavor, int32_t flags) {
    return CopyConvertMeasureData(src, dst, srcFlavor, dstFlavor, flags, LayoutOf(MDTTDRFromFlavor(srcFlavor)),
                                  LayoutOf(MDTTDRFromFlavor(dstFlavor)));
}

MgErr MDTBuiltIn::CopyFromMDT(MDTBuiltIn const* from, unsigned char const* src, unsigned char* dst, int32_t flags,
                              TDR const& srcCarried, TDR const& dstCarried) const {
    int32_t const srcFlavor = from->Flavor();
    if (srcFlavor != Flavor() && (srcFlavor == kDynamicDataFlavor || Flavor() == kDynamicDataFlavor))
        return ConvertDynamicData(src, dst, srcFlavor, Flavor(), flags, srcCarried, dstCarried);
    if (flags & 1)
        flags = (flags | 2) & ~1;
    if (flags == 0 && srcFlavor == Flavor() && SameDataLayout(srcCarried, dstCarried))
        return CopyDataTDR(srcCarried, src, dst, 0, srcCarried.GetContext());
    return ConvertClusters(srcCarried, dstCarried, src, dst, flags);
}

namespace {

// Digital data of one flavor and layout copy as they are, like every other
// flavor; the rest converts.
MgErr CopyFromDigital(MDTBuiltIn const& to, MDTBuiltIn const* from, unsigned char const* src, unsigned char* dst,
                      int32_t flags, TDR const& srcCarried, TDR const& dstCarried) {
    if (from->Flavor() == kDynamicDataFlavor || (flags == 0 && from->Flavor() == to.Flavor()))
        return to.MDTBuiltIn::CopyFromMDT(from, src, dst, flags, srcCarried, dstCarried);
    return CopyConvertDigitalData(dstCarried, to.Flavor(), srcCarried, from->Flavor(), dst, src);
}

}  // namespace

MgErr MDTDigitalTable::CopyFromMDT(MDTBuiltIn const* from, unsigned char const* src, unsigned char* dst, int32_t flags,
                                   TDR const& srcCarried, TDR const& dstCarried) const {
    return CopyFromDigital(*this, from, src, dst, flags, srcCarried, dstCarried);
}

MgErr MDTDigitalWaveform::CopyFromMDT(MDTBuiltIn const* from, unsigned char const* src, unsigned char* dst, int32_t flags,
                                      TDR const& srcCarried, TDR const& dstCarried) const {
    return CopyFromDigital(*this, from, src, dst, flags, srcCarried, dstCarried);
}

MgErr CopyConvertOldWaveform(TDR const& srcCarried, TDR const& dstCarried, void const* src, void* dst,
                             int32_t toOld) {
    if (!HasWaveformFields(srcCarried, toOld ? kCurrentFields : kOldFields) ||
        !HasWaveformFields(dstCarried, toOld ? kOldFields : kCurrentFields))
        return mgArgErr;
    ZBDataPtrIterator from(ZBDataPtr(srcCarried, const_cast<void*>(src)));
    ZBDataPtrIterator to(ZBDataPtr(dstCarried, dst));
    to.Current().SetDBL(from.Current().GetDBL());
    from = from.Advance(1);
    to = to.Advance(1);
    to.Current().SetDBL(from.Current().GetDBL());
    from = from.Advance(1);
    to = to.Advance(1);
    MgErr err = to.Current().CopyFrom(from.Current(), 0);
    from = from.Advance(1);
    to = to.Advance(1);
    if (err == mgNoErr)
        err = to.Current().CopyFrom(from.Current(), 0);
    from = from.Advance(toOld ? 1 : 2);
    to = to.Advance(toOld ? 2 : 1);
    if (err == mgNoErr)
        err = to.Current().CopyFrom(from.Current(), 0);
    return err;
}

namespace {

// The carried cluster of the digital waveform's "Y" and its offset; an empty
// descriptor when the waveform has no measurement-data field 2.
TDR DigitalY(TDR const& waveform, int32_t* offset) {
    if (FieldCount(waveform) <= kYField)
        return TDR();
    ZBDataPtr const y = ZBDataPtrIterator(ZBDataPtr(waveform, nullptr)).Advance(kYField).Current();
    if (!y.Type().IsMDT())
        return TDR();
    *offset = EltOffsetAt(waveform, kYField);
    return LayoutOf(y.Type());
}

}  // namespace

MgErr CopyConvertDigitalData(TDR const& dstCarried, int32_t dstFlavor, TDR const& srcCarried, int32_t srcFlavor,
                             void* dst, void const* src) {
    bool const toWaveform = dstFlavor == kDigitalWaveformFlavor;
    bool const fromWaveform = srcFlavor == kDigitalWaveformFlavor;
    int32_t offset = 0;
    if (toWaveform && !fromWaveform) {
        TDR const y = DigitalY(dstCarried, &offset);
        return y.IsEmpty() ? mgArgErr : ConvertClusters(srcCarried, y, src, static_cast<unsigned char*>(dst) + offset, 0);
    }
    if (fromWaveform && !toWaveform) {
        TDR const y = DigitalY(srcCarried, &offset);
        return y.IsEmpty() ? mgArgErr
                           : ConvertClusters(y, dstCarried, static_cast<unsigned char const*>(src) + offset, dst, 0);
    }
    return ConvertClusters(srcCarried, dstCarried, src, dst, 0);
}
