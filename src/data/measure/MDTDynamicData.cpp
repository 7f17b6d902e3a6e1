#include "data/measure/MDTDynamicData.h"

#include <atomic>
#include <cstring>

#include "data/core/ArraySizing.h"
#include "data/core/CopyData.h"
#include "data/core/FlatResize.h"
#include "data/core/NumericBuiltInTDs.h"
#include "data/core/TDParts.h"
#include "data/dataptr/ZBDataPtrIterator.h"
#include "data/measure/MDTBuiltIn.h"
#include "data/measure/MDTCopyConvert.h"
#include "data/measure/MDTRegistry.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "manager/report/DebugStream.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/measure/TDMeasureFlavor.h"
#include "typedesc/measure/TDMeasureHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/mdtmgr";

enum : int32_t { kArrayKind = -0x40, kSubArrayKind = -0x4F, kBooleanKind = -0x21, kBooleanCode = 0x21 };
enum : int32_t { kYField = 2 };

std::atomic<DynamicDataClock> gClock{nullptr};


// The one-dimensional array of Float64 waveforms that holds dynamic data.
TDR WaveformArray() {
    return EltAt(LayoutOf(MDTTDRFromFlavor(kDynamicDataFlavor)), 0);
}

bool IsNumericKind(int32_t kind) {
    int32_t const low = -kind & 0xFF;
    return kind < 0 && low >= 1 && low <= 30;
}

// The plain type of a negative kind: the layout when given, else the basic
// numeric descriptor of the code.
TDR PlainType(int32_t kind, TDR const& layout) {
    return layout.IsEmpty() ? NumericBuiltInTD(-kind) : layout;
}

// Dynamic data must be laid out as its own cluster.
bool IsOwnDynamicLayout(int32_t kind, TDR const& layout) {
    return kind != kDynamicDataFlavor || layout.IsEmpty() ||
           SameDataLayout(layout, LayoutOf(MDTTDRFromFlavor(kDynamicDataFlavor)));
}

// The last sample of "Y" of the first waveform; 0.0 when there is none.
double LastSampleOfFirstWaveform(void const* dynamic) {
    ZBDataPtr const waves(WaveformArray(), const_cast<void*>(dynamic));
    if (waves.GetNumElts() == 0)
        return 0.0;
    ZBDataPtr const y = waves.Elt(0).Elt(kYField);
    int32_t const n = y.GetNumElts();
    return n > 0 ? y.Elt(n - 1).GetDBL() : 0.0;
}

double ScalarAsDouble(int32_t code, void const* src) {
    double v = 0;
    if (code == kNumUInt64) {
        uint64_t u = 0;
        std::memcpy(&u, src, sizeof u);
        if (u >= (uint64_t{1} << 63))
            return static_cast<double>(static_cast<int64_t>(u >> 1)) * 2.0 + static_cast<double>(u & 1);
    }
    ConvertNum(code, src, kNumDouble, &v);
    return v;
}

MgErr Unsupported(int line) {
    DebugStream(kModule, line, _rcsid_, kDWarnInternal);
    return mgNotSupported;
}

MgErr ScalarIntoDynamic(void const* src, void* dst, int32_t srcKind) {
    int32_t code = -srcKind;
    if (code == kBooleanCode)
        code = kNumUInt8;
    else if (IsNumericKind(srcKind))
        code &= ~0x10;
    if (code < kNumInt8 || code > kNumExtended)
        return Unsupported(__LINE__);
    unsigned char* waveform = nullptr;
    if (MgErr const err = MakeOneWaveformDynamicData(static_cast<DSHandle*>(dst), &waveform))
        return err;
    ZBDataPtr const yVar = ZBDataPtr(MDTTDRFromFlavor(kFloat64WaveformFlavor), waveform).Elt(kYField);
    int32_t const header = ArrayHeaderSize(NumericBuiltInTD(kNumDouble), 1);
    auto* const y = reinterpret_cast<DSHandle*>(yVar.Data());
    if (MgErr const err = FlatHandleResize(sizeof(double), header, y, 1))
        return err;
    if (!*y)
        return mgNoErr;
    int32_t const one = 1;
    double const v = ScalarAsDouble(code, src);
    std::memcpy(**y, &one, sizeof one);
    std::memcpy(**y + header, &v, sizeof v);
    return mgNoErr;
}

// The source waveform converted into a new Float64 waveform, which then
// becomes the only waveform of the dynamic data; a failed conversion leaves
// the dynamic data as it was.
MgErr ReplaceByOneWaveform(void const* src, int32_t srcKind, TDR const& srcLayout, void* dst) {
    TDR const waveform = MDTTDRFromFlavor(kFloat64WaveformFlavor);
    ZBDataPtr converted = NewDefaultDatum(waveform);
    if (!converted.Data())
        return mFullErr;
    MgErr err = CopyConvertMeasureData(src, converted.Data(), srcKind, kFloat64WaveformFlavor, 0, srcLayout,
                                       LayoutOf(waveform));
    ZBDataPtr dynamic(WaveformArray(), dst);
    if (err == mgNoErr)
        err = dynamic.SetArraySize(1);
    if (err != mgNoErr) {
        DisposeDefaultDatum(&converted);
        return err;
    }
    ZBDataPtr const only = dynamic.Elt(0);
    only.DeflateData();
    std::memcpy(only.Data(), converted.Data(), static_cast<size_t>(waveform.DataSizeCore(0)));
    DSDisposePtr(converted.Data());
    return mgNoErr;
}

}  // namespace

MgErr ConvertDynamicData(void const* src, void* dst, int32_t srcKind, int32_t dstKind, int32_t flags,
                         TDR const& srcLayout, TDR const& dstLayout) {
    if (srcKind != kDynamicDataFlavor && dstKind != kDynamicDataFlavor)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal);
    if (!IsOwnDynamicLayout(srcKind, srcLayout) || !IsOwnDynamicLayout(dstKind, dstLayout))
        return mgArgErr;
    TDR const waves = WaveformArray();
    if (srcKind == kArrayKind || dstKind == kArrayKind) {
        TDR const from = srcKind == kArrayKind && !srcLayout.IsEmpty() ? srcLayout : waves;
        TDR const to = dstKind == kArrayKind && !dstLayout.IsEmpty() ? dstLayout : waves;
        return CopyDataConvertTDR(from, to, src, dst, flags);
    }
    if (srcKind == kSubArrayKind) {
        TDR const from = srcLayout.IsEmpty() ? TDR(TDRArray(waves.GetTDImpPtr(), 1).AsSubArray()) : srcLayout;
        return CopyDataConvertTDR(from, waves, src, dst, flags);
    }
    if (srcKind == kDynamicDataFlavor && dstKind < 0) {
        double const v = LastSampleOfFirstWaveform(src);
        if (dstKind == kBooleanKind) {
            *static_cast<unsigned char*>(dst) = v >= 0.5 ? 1 : 0;
            return mgNoErr;
        }
        TDR const to = PlainType(dstKind, dstLayout);
        return to.IsEmpty() ? Unsupported(__LINE__)
                            : CopyDataConvertTDR(NumericBuiltInTD(kNumDouble), to, &v, dst, flags);
    }
    if (IsAnalogWaveformFlavor(srcKind) && dstKind == kDynamicDataFlavor) {
        // A source that cannot be a waveform leaves the destination as it was.
        TDR const own = LayoutOf(MDTTDRFromFlavor(srcKind));
        TDR const from = srcLayout.IsEmpty() ? own : srcLayout;
        if (own.IsEmpty() || !from.IsClust() ||
            from.GetTDImpPtr()->GetNumElts() != own.GetTDImpPtr()->GetNumElts())
            return mgArgErr;
        return ReplaceByOneWaveform(src, srcKind, from, dst);
    }
    if (IsAnalogWaveformFlavor(dstKind) && srcKind == kDynamicDataFlavor) {
        TDR const to = dstLayout.IsEmpty() ? LayoutOf(MDTTDRFromFlavor(dstKind)) : dstLayout;
        ZBDataPtr const dynamic(waves, const_cast<void*>(src));
        if (dynamic.GetNumElts() > 0)
            return CopyConvertMeasureData(dynamic.Elt(0).Data(), dst, kFloat64WaveformFlavor, dstKind, 0,
                                          LayoutOf(MDTTDRFromFlavor(kFloat64WaveformFlavor)), to);
        MDTBuiltIn const* const cls = MDTClassFromFlavor(dstKind);
        if (!cls)
            return mgArgErr;
        to.DeflateData(dst, 1);
        return cls->InflateDefMeasureData(static_cast<unsigned char*>(dst), 0, to);
    }
    TDR const timestamp = MDTTDRFromFlavor(kTimestampFlavor);
    bool const ownTimestamp = timestamp.DataSizeCore(0) == 16;
    if (srcKind == kTimestampFlavor && IsNumericKind(dstKind) && ownTimestamp &&
        (srcLayout.IsEmpty() || srcLayout.DataSizeCore(0) == 16)) {
        double const v = ZBDataPtr(timestamp, const_cast<void*>(src)).GetDBL();
        return CopyDataConvertTDR(NumericBuiltInTD(kNumDouble), PlainType(dstKind, dstLayout), &v, dst, flags);
    }
    if (dstKind == kTimestampFlavor && IsNumericKind(srcKind) && ownTimestamp &&
        (dstLayout.IsEmpty() || dstLayout.DataSizeCore(0) == 16)) {
        ZBDataPtr(timestamp, dst).SetDBL(ScalarAsDouble(-srcKind & ~0x10, src));
        return mgNoErr;
    }
    if (dstKind == kDynamicDataFlavor && srcKind < 0)
        return ScalarIntoDynamic(src, dst, srcKind);
    return Unsupported(__LINE__);
}

MgErr CopyConvertDynamicData(void const* src, void* dst, int32_t srcKind, int32_t dstKind, int32_t flags) {
    return ConvertDynamicData(src, dst, srcKind, dstKind, flags, TDR(), TDR());
}

MgErr CopyConvertDynamicDataTyped(void const* src, void* dst, int32_t srcKind, int32_t dstKind, int32_t flags,
                                  TDR const& srcType, TDR const& dstType) {
    // Measurement data without a carried cluster has no layout to work in.
    if ((srcType.IsMDT() && LayoutOf(srcType).IsEmpty()) || (dstType.IsMDT() && LayoutOf(dstType).IsEmpty()))
        return mgArgErr;
    return ConvertDynamicData(src, dst, srcKind, dstKind, flags, LayoutOf(srcType), LayoutOf(dstType));
}

MgErr MakeOneWaveformDynamicData(DSHandle* h, unsigned char** waveform) {
    ZBDataPtr dynamic(WaveformArray(), h);
    if (MgErr const err = dynamic.SetArraySize(0))
        return err;
    if (MgErr const err = dynamic.SetArraySize(1))
        return err;
    ZBDataPtrIterator const fields(dynamic.Elt(0));
    ATime128 now;
    DynamicDataClock const clock = gClock.load(std::memory_order_acquire);
    (clock ? clock : GetCurrentATime128)(&now);
    fields.Current().SetTimestamp(tFixedPoint128<64, true>(now.WholeSeconds(), now.FractionBits()));
    fields.Advance(1).Current().SetDBL(1.0);
    *waveform = dynamic.Elt(0).Data();
    return mgNoErr;
}

void SetDynamicDataClock(DynamicDataClock clock) {
    gClock.store(clock, std::memory_order_release);
}
