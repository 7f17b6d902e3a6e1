/*
 * Finds measurement-data classes by flavor in a fixed table and copies data between flavors. The
 * class methods pass their work on to the carried descriptor. CopyConvertMeasureData copies bytes
 * only once both layouts are known to be the same plain numbers, because a byte copy of a handle
 * would leave two data sharing one block.
 */
#include "data/MDTBuiltIn.h"

#include "data/DefaultData.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/TDCompare.h"
#include "typedesc/core/TDDataOps.h"
#include "typedesc/core/TDHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/MDTBuiltIn";
constexpr int32_t kFirstFlavor = 1;
constexpr int32_t kLastFlavor = 20;
constexpr int32_t kDynamicDataFlavor = 9;
// The typedef bit of a comparison: names and typedefs do not lay data out.
constexpr int32_t kCmpTypedefOnly = 0x1;

// The registered classes, flavor 4 none.
MDTBuiltIn s_classes[] = {
    {1, "OldWaveform"},  {2, "I16Waveform"},     {3, "DBLWaveform"},  {5, "SGLWaveform"},  {6, "Timestamp"},
    {7, "DigitalData"},  {8, "DigitalWaveform"}, {9, "DynamicData"},  {10, "EXTWaveform"}, {11, "U8Waveform"},
    {12, "U16Waveform"}, {13, "U32Waveform"},    {14, "I8Waveform"},  {15, "I32Waveform"}, {16, "CSGWaveform"},
    {17, "CDBWaveform"}, {18, "CXTWaveform"},    {19, "I64Waveform"}, {20, "U64Waveform"},
};

// Plain numbers, or clusters of them: data that a byte copy copies.
bool HoldsPlainNumbers(TDImp const* td) {
    if (!td)
        return false;
    if (IsNumericTypeCode(td->GetTypeCode()) && !td->IsClust())
        return true;
    if (!td->IsClust())
        return false;
    // One element that is not a number, at any depth, rejects the whole cluster; a cluster without
    // elements passes.
    for (int32_t i = 0; i < td->GetNumElts(); ++i) {
        if (!HoldsPlainNumbers(td->GetEltTDImpAt(static_cast<uint32_t>(i))))
            return false;
    }
    return true;
}

}  // namespace

MgErr MDTBuiltIn::InflateDefMeasureData(unsigned char* data, int32_t mode, TDR const& carried) const {
    return carried.InflateDefData(data, mode);
}

int32_t MDTBuiltIn::DataShape(ShapeType shape, TDR const& carried) const {
    TDImp const* const cluster = carried.GetTDImpPtr().get();
    return cluster ? cluster->DataShape(shape) : 0;
}

int32_t MDTBuiltIn::IsDefaultMeasureData(void const* data, TDR const& carried) const {
    return IsDefaultDefaultValue(carried, data);
}

MDTBuiltIn* MDTClassFromFlavor(int32_t flavor) {
    // Flavors 0 and 21 are reported here; 4 passes this test, matches no table entry and gives
    // null silently.
    if (flavor < kFirstFlavor || flavor > kLastFlavor) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Bad flavor " << flavor;
        return nullptr;
    }
    for (MDTBuiltIn& cls : s_classes) {
        if (cls.GetFlavor() == flavor)
            return &cls;
    }
    return nullptr;
}

MgErr CopyConvertMeasureData(void const* src, void* dst, int32_t srcFlavor, int32_t dstFlavor, int32_t mode,
                             TDR const& srcCarried, TDR const& dstCarried) {
    // Comes before the dynamic-data branch, so srcFlavor -3 with dstFlavor 9 is refused here.
    if (srcFlavor < 0 || dstFlavor < 0) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Outdated CopyConvertMeasureData call";
        return mgArgErr;
    }
    if (dstFlavor == kDynamicDataFlavor)
        return CopyConvertDynamicData(src, dst, srcFlavor, dstFlavor, mode);
    TDImp const* const from = srcCarried.GetTDImpPtr().get();
    TDImp const* const to = dstCarried.GetTDImpPtr().get();
    // HoldsPlainNumbers is false for null, so from can be used below. The mask forgives typedef
    // differences alone: a result of 0x1 becomes 0 and passes, while 0x3 leaves 0x2 and is
    // refused.
    if (srcFlavor != dstFlavor || !HoldsPlainNumbers(from) || (CmpTDs(from, to, 0) & ~kCmpTypedefOnly) != 0)
        return mgNotSupported;
    int32_t const size = from->DataSizeCore(0);
    if (size != to->DataSizeCore(0))
        return mgNotSupported;
    // An empty datum, or one copied onto itself, needs no move and still succeeds.
    if (size > 0 && src != dst)
        MoveBlock(src, dst, static_cast<uint32_t>(size));
    return mgNoErr;
}

MgErr CopyConvertDynamicData(void const*, void*, int32_t, int32_t, int32_t) {
    return mgNotSupported;
}
