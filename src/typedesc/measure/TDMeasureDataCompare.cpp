// The comparison of measurement data with any descriptor: the same flavor
// matches; the rest tells which pairs convert (0x10) and which do not (0x100).
#include "manager/report/DebugStream.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDDataOps.h"
#include "typedesc/measure/TDCarriedCluster.h"
#include "typedesc/measure/TDMeasureData.h"
#include "typedesc/measure/TDMeasureFlavor.h"
#include "typedesc/measure/TDMeasureReport.h"
#include "typedesc/measure/TDWaveformParts.h"

namespace {

constexpr int32_t kMismatch = 0x100;
// A bit of its own, or-ed onto the result of comparing samples: a mismatch of samples that still
// converts is 0x110.
constexpr int32_t kConverts = 0x10;
constexpr int32_t kArrayOfWaveformsConverts = 0x1;
constexpr uint8_t kVariantCode = 0x53;
constexpr uint8_t kBooleanCode = 0x21;

// Options of the comparison.
constexpr int32_t kLoose = 0x2000;
// Stops a digital waveform as the first descriptor from converting to a digital table as the
// second; the opposite order ignores it.
constexpr int32_t kTablesApart = 0x10000;
constexpr int32_t kCarriedClusters = 0x20000;
constexpr int32_t kNoDynamicConversion = 0x200000;

// Gives 0 for anything but measurement data, so the callers can test the flavor alone.
int32_t FlavorOf(TDImp const* td) {
    return td->IsMDT() ? td->GetFlavor() : 0;
}

// Null both for other descriptors and for measurement data without a carried cluster.
TDImp const* CarriedOf(TDImp const* td) {
    auto const* mdt = dynamic_cast<TDMeasureDataImp const*>(td);
    return mdt ? mdt->GetClusterTDImp().get() : nullptr;
}

// The type of the samples of a waveform: the element of its "Y" array.
TDImp const* SampleType(TDImp const* waveform) {
    TDImp const* const y = measure::CarriedElt(CarriedOf(waveform), measure::kSampleArrayElt);
    return y ? y->GetEltTDImp() : nullptr;
}

// Returns true so that a caller can set the result and say "decided" in one statement.
bool Decide(int32_t* result, int32_t value) {
    *result = value;
    return true;
}

// False leaves the result untouched and the pair undecided.
bool DecideForDynamic(TDImp const* x, int32_t options, int32_t* result) {
    if (options & kNoDynamicConversion)
        return false;
    int32_t const code = x->GetTypeCode();
    // Real numbers and Booleans convert under the options that get this far, but the remaining
    // numeric types only when no option is set.
    if (IsRealNumericTypeCode(static_cast<int16_t>(code)) || (IsNumericTypeCode(code) && options == 0) ||
        code == kBooleanCode)
        return Decide(result, kConverts);
    if (x->IsArrayFloat64Wfms() && (options & kLoose))
        return Decide(result, x->IsSubArrayOnly() ? kConverts : kArrayOfWaveformsConverts);
    return x->IsFloat64Waveform() && Decide(result, kConverts);
}

bool DecideForAnalogWaveform(TDImp const* x, TDImp const* m, int32_t options, int32_t* result, int32_t swapped) {
    // Tested before kNoDynamicConversion, which therefore does not keep two analog waveforms
    // apart. MeasureDataCmpTD has already answered equal flavors with 0.
    if (x->IsAnalogWaveform())
        return Decide(result, kConverts);
    if (options & kNoDynamicConversion)
        return false;
    if (m->IsFloat64Waveform() && x->IsRapidelDynamic())
        return Decide(result, kConverts);
    TDImp const* const sample = SampleType(m);
    TDImp const* const xElt = x->GetEltTDImp();
    // A 1-D array is compared with the samples element by element: equal types give 0x10, and a
    // waveform without a sample type gives 0x110. Arrays of measurement data go on to the tests
    // below.
    if (x->IsArrayBase() && measure::ArrayDimCount(x) == 1 && xElt && !xElt->IsMDT())
        return Decide(result, (sample ? sample->CmpTD(xElt, options) : kMismatch) | kConverts);
    // From here the other side is compared with a single sample. That needs options 0, or kLoose
    // with the waveform as the second descriptor; 0x2000 with swapped 1 is a mismatch.
    if (options != 0 && !(swapped == 0 && (options & kLoose)))
        return Decide(result, kMismatch);
    return Decide(result, CmpTDs(sample, x, options) | kConverts);
}

}  // namespace

int32_t MeasureDataCmpTDCore(TDImp const* x, TDImp const* m, int32_t options, int32_t* result, int32_t swapped) {
    // Here 0 means undecided, not equal.
    if (!x || !m || !result)
        return 0;
    if (m->IsRapidelDynamic())
        return DecideForDynamic(x, options, result);
    if (m->IsAnalogWaveform())
        return DecideForAnalogWaveform(x, m, options, result, swapped);
    return 0;
}

int32_t MeasureDataCmpTD(TDImp const* a, TDImp const* b, int32_t options) {
    if (!a || !b)
        return kMismatch;
    int32_t result = kMismatch;
    int32_t const fb = FlavorOf(b);
    int32_t const fa = FlavorOf(a);
    // Equal flavors match before the carried clusters are looked at, so kCarriedClusters matters
    // only for pairs that get past this test.
    if (fb != 0 && fa == fb)
        return 0;
    if (a->IsMDT() && b->IsMDT() && (options & kCarriedClusters))
        return CmpTDs(CarriedOf(b), CarriedOf(a), options);
    // With options 0x10000, for example, a pair with measurement data on one side only stops here.
    if (options != 0 && !(options & kLoose) && (fa == 0 || fb == 0))
        return kMismatch;
    if (fb != 0) {
        if (a->GetTypeCode() == kVariantCode && (options & kLoose))
            return kConverts;
        if (MeasureDataCmpTDCore(a, b, options, &result, 0))
            return result;
        if (fb == kDigitalTableFlavor && fa == kDigitalWaveformFlavor && !(options & kTablesApart))
            return kConverts;
        if (fb == kDigitalWaveformFlavor && fa == kDigitalTableFlavor)
            return kConverts;
        return kMismatch;
    }
    // The second descriptor has no flavor at this point, so a 0 here means that neither side has
    // one.
    if (fa == 0) {
        ReportTDMeasure(kTDMeasureDataModule, "At least one of the types must be MeasurementData!", __LINE__,
                        kDWarnInternal);
        return kMismatch;
    }
    // The core takes the measurement side second, so the two change places and swapped tells it
    // so. The result counts only when the core has decided.
    return MeasureDataCmpTDCore(b, a, options, &result, 1) ? result : kMismatch;
}
