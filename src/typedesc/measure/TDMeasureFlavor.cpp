/*
 * Classifies flavor numbers and reads or writes the flavor inside a flat descriptor, with
 * FlavoredInner finding the word for both accessors.
 */
#include "typedesc/measure/TDMeasureFlavor.h"

#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/measure/TDMeasureReport.h"

namespace {

// The measurement data behind the wrappers when its flavor lies within it.
TDIter FlavoredInner(TDIter flat) {
    TDIter const inner = SkipTypedefWrappers(flat);
    // The flavor's two bytes must lie within the descriptor: at offset 4 that takes 6 available
    // bytes, and 5 give a null iterator.
    return inner && FlatTDCode(inner) == kMeasureDataCode && inner.Avail() >= kFlavorAt + 2 ? inner : TDIter();
}

}  // namespace

bool IsValidMDTFlavor(int32_t flavor) {
    return flavor >= 1 && flavor <= 20 && flavor != 4;
}

bool IsAnalogWaveformFlavor(int32_t flavor) {
    return (flavor >= 1 && flavor <= 3) || flavor == 5 || (flavor >= 10 && flavor <= 20);
}

int32_t GetMDTFlavor(TDIter flat) {
    TDIter const inner = FlavoredInner(flat);
    return inner ? GetAWord(inner.Ptr() + kFlavorAt) : 0;
}

void SetMDTFlavor(TDIter flat, int32_t flavor) {
    TDIter const inner = FlavoredInner(flat);
    // A measurement-data descriptor too short to hold its flavor also ends here, under the same
    // text.
    if (!inner) {
        ReportTDMeasure(kTDMeasureDataModule, "Can't SetMDTFlavor of non-MDT", __LINE__, kDWarnInternal);
        return;
    }
    SetAWord(inner.Ptr() + kFlavorAt, flavor);
}
