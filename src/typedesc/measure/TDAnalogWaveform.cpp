/*
 * Builds the clusters that lay out analog waveforms and finds their sample type. Each variant
 * starts from the generic cluster, whose "Y" has no element yet; WithSamples fills in the element,
 * and the old Float64 layout then changes the result further. A step that fails makes the whole
 * builder return null.
 */
#include "typedesc/measure/TDAnalogWaveform.h"

#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDContainer.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"
#include "typedesc/measure/TDCarriedCluster.h"
#include "typedesc/measure/TDTimestamp.h"

namespace {

// The generic cluster with "Y" of samples of the code.
TDImpPtr WithSamples(uint8_t sampleCode) {
    TDImpPtr const cluster = TDAnalogWaveformImp::MakeGenericWaveformClusterTD();
    // The cast of a null pointer is null too, so this one test also catches a generic cluster that
    // could not be made.
    auto* const c = dynamic_cast<TDMultiContainerImp*>(cluster.get());
    if (!c)
        return TDImpPtr();
    TDImpPtr const y = c->CloneEltTD(measure::kSampleArrayElt);
    auto* const array = dynamic_cast<TDSingleContainerImp*>(y.get());
    TDImpPtr const sample = measure::NewPartTD(sampleCode, nullptr);
    // The element goes into the cloned array before the array replaces the one in the cluster.
    // Either call returns nonzero on failure, and the half-built cluster is then dropped with its
    // holder.
    if (!array || !sample || array->SetEltTDImp(sample) || c->ReplaceEltTDAt(y, measure::kSampleArrayElt))
        return TDImpPtr();
    return cluster;
}

}  // namespace

TDImpPtr TDAnalogWaveformImp::MakeGenericWaveformClusterTD() {
    return measure::NewWaveformClusterTD(measure::NewNamedPartTD<TDTimestampImp>("t0"),
                                         measure::NewArrayPartTD(TDImpPtr(), {kVariableDim}, "Y"));
}

TDImpPtr TDAnalogWaveformImp::MakeSampleWaveformClusterTD(uint8_t sampleCode) {
    return WithSamples(sampleCode);
}

TDImpPtr TDAnalogWaveformImp::MakeOldWaveformClusterTD() {
    TDImpPtr const cluster = WithSamples(measure::kFloat64PartCode);
    auto* const c = dynamic_cast<TDMultiContainerImp*>(cluster.get());
    TDImpPtr const t0 = measure::NewPartTD(measure::kFloat64PartCode, "t0");
    TDImpPtr const hiRes = measure::NewHiResStartTimeTD();
    if (!c || !t0 || !hiRes || c->ReplaceEltTDAt(t0, measure::kStartTimeElt) ||
        c->InsertEltTDAt(hiRes, measure::kHiResStartTimeElt))
        return TDImpPtr();
    return cluster;
}

TDImpPtr TDAnalogWaveformImp::GetWaveformEltTD() const {
    TDImpPtr const y = GetWaveformWave();
    TDImp* const elt = y ? y->GetEltTDImp() : nullptr;
    if (!elt)
        return TDImpPtr();
    // For a private descriptor y may be the only holder of the array, and it is gone after the
    // return. The result therefore takes its own count or its own copy while y still keeps elt
    // alive.
    return IsCheckedIn() ? TDImpPtr(elt) : CloneTD(elt);
}
