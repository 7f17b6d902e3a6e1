/*
 * Answers questions about descriptors through the accessors of TDParts.h. Results that are
 * descriptors go to *out, and a null out makes those calls do nothing. Measurement data is read
 * through the cluster it carries: ClusterOf makes that step for the element count and the name
 * check, while the dynamic data queries call CarriedCluster directly.
 */
#include "data/core/TDQueries.h"

#include "data/core/DataBuiltInTDs.h"
#include "data/core/DataSources.h"
#include "data/core/TDParts.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"
#include "typedesc/container/TDArray.h"
#include "typedesc/core/flat/TDNesting.h"

static const char _rcsid_[] = "";

namespace {

constexpr TDTypeCode kArrayCode = 0x40;
constexpr TDTypeCode kClusterCode = 0x50;
constexpr TDTypeCode kRepeatedBlockCode = 0x64;

void Report(int line, _DebugOutputLevel level, char const* text) {
    DebugStream(kDataTypeSource, line, _rcsid_, level) << text;
}

TDArrayBaseImp const* ArrayBase(TDR const& td) {
    return dynamic_cast<TDArrayBaseImp const*>(td.GetTDImpPtr().get());
}

TDR ClusterOf(TDR const& td) {
    return td.IsMDT() ? CarriedCluster(td) : td;
}

// -1 while the elements pass, else the answer.
int32_t NamedApart(TDR const& cluster, uint32_t depth) {
    if (depth > kMaxNestingDepth)
        return 0;
    int32_t const n = NumElts(cluster);
    for (int32_t i = 0; i < n; ++i) {
        TDR const elt = EltAt(cluster, i);
        ConstPStr const name = elt.GetName();
        if (!name || !name[0])
            return 0;
        // Only later elements are compared, since pairs with earlier ones were tested in earlier
        // rounds. A later element without a name is passed over here and gives 0 if the walk
        // reaches it.
        for (int32_t j = i + 1; j < n; ++j) {
            ConstPStr const later = EltAt(cluster, j).GetName();
            if (later && PStrCmp(name, later) == 0)
                return 0;
        }
        // The element's own name has been checked by now. For elements a, b and c with b a
        // cluster, c's name has been compared with both others, but the answer now comes from b's
        // elements alone.
        if (elt.GetTypeCode() == kClusterCode)
            return NamedApart(elt, depth + 1) == 0 ? 0 : 1;
    }
    return -1;
}

}  // namespace

void FirstEltTD(TDR* out, TDR const& td) {
    if (!out)
        return;
    switch (td.GetTypeCode()) {
    case kClusterCode:
    case kFunctionCode:
        *out = EltAt(td, 0);
        return;
    case kArrayCode:
    case kRepeatedBlockCode:
        *out = EltOf(td);
        return;
    default:
        Report(__LINE__, kDWarn, "bad type code");
        *out = gNullTD;
    }
}

void ClusterOfTD(TDR* out, TDR const& td) {
    if (out)
        *out = ClusterOf(td);
}

int32_t NumClusterElts(TDR const& td) {
    return NumElts(ClusterOf(td));
}

void MeasureDataCluster(TDR* out, TDR const& td) {
    ClusterOfTD(out, td);
}

void DynamicDataSignalTD(TDR* out, TDR const& td) {
    if (out)
        *out = td.IsRapidelDynamic() ? EltAt(CarriedCluster(td), 0) : td;
}

void DynamicDataFirstEltTD(TDR* out, TDR const& td) {
    if (!out)
        return;
    if (td.IsRapidelDynamic()) {
        *out = EltAt(CarriedCluster(td), 0);
        return;
    }
    Report(__LINE__, kDWarn, "This is not an rapidel type!");
    *out = gNullTD;
}

void WfmFromDynamicType(TDR* out, TDR const& td) {
    if (!out)
        return;
    TDR signals;
    // Anything but dynamic data leaves signals empty and has already been reported by this call
    // when the array test below reports it again.
    DynamicDataFirstEltTD(&signals, td);
    if (!signals.IsArray()) {
        Report(__LINE__, kDWarn, "WfmFromDynamicType: td is not array");
        *out = gNullTD;
        return;
    }
    *out = EltOf(signals);
    // *out keeps the element even when it is not an analog waveform; the mismatch is only
    // reported.
    if (!out->IsAnalogWaveform())
        Report(__LINE__, kDAbort, "WfmFromDynamicType: element is not an analog waveform");
}

int32_t DataHoldsHandlesTDR(TDR const& td) {
    return td.DataShape1();
}

int32_t ArrayNumDims(TDR const& td) {
    // The cast gives null for an empty descriptor as well as for other kinds, so both count 0
    // dimensions.
    TDArrayBaseImp const* array = ArrayBase(td);
    return array ? array->GetNumDims() : 0;
}

int32_t ArrayNumDimsW(TDW const& td) {
    return ArrayNumDims(td);
}

int32_t ArrayDimSize(TDR const& td, uint32_t i) {
    TDArrayBaseImp const* array = ArrayBase(td);
    return array ? array->GetDimSize(i) : 0;
}

int32_t ArrayDimSizeW(TDW const& td, uint32_t i) {
    return ArrayDimSize(td, i);
}

void ArrayEltTDOrDefault(TDR* out, TDR const& td) {
    if (out)
        *out = ArrayBase(td) ? EltOf(td) : DataBuiltInTD(kBuiltInVoid);
}

bool IsArrayFloat64WfmsTDR(TDR const& td) {
    return td.IsArrayFloat64Wfms();
}

bool IsClusterOfAnalogWaveforms(TDR const& td) {
    // Without the count test an empty cluster would pass, as the loop would find nothing to
    // refuse.
    if (!td.IsClust() || NumElts(td) < 1)
        return false;
    for (int32_t i = 0; i < NumElts(td); ++i)
        if (!EltAt(td, i).IsAnalogWaveform())
            return false;
    return true;
}

int32_t ClusterComponentsNamed(TDR const& td) {
    if (td.GetTypeCode() != kClusterCode && !td.IsMDT()) {
        Report(__LINE__, kDAbort, "Must have cluster type in ClusterComponentsNamed");
        return 0;
    }
    // NamedApart's -1, the end reached without an objection, counts as 1; a cluster without
    // elements therefore gives 1.
    return NamedApart(ClusterOf(td), 0) == 0 ? 0 : 1;
}
