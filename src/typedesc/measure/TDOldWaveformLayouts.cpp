/*
 * Builds the old waveform layouts from the inside out: table, cluster, waveform, then array. A
 * part that fails its null check ends the work with a null pointer, so no half-built layout is
 * returned.
 */
#include "typedesc/measure/TDOldWaveformLayouts.h"

#include <new>

#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDContainer.h"
#include "typedesc/measure/TDDigitalData.h"
#include "typedesc/measure/TDWaveformHandles.h"
#include "typedesc/measure/TDWaveformParts.h"

namespace measure {

namespace {

// A new private descriptor of the kind over the cluster, named.
template <class Imp>
TDImpPtr OverCluster(TDImpPtr const& cluster, char const* name) {
    TDImpPtr const td = NewNamedPartTD<Imp>(name);
    // Checking the cluster here lets callers pass on a builder's result without testing it first.
    if (!td || !cluster)
        return TDImpPtr();
    static_cast<Imp&>(*td).SetClusterTD(cluster);
    return td;
}

}  // namespace

TDImpPtr OldAnalogWaveformLayout() {
    return TDROldFloat64Waveform().GetTDImpPtr();
}

TDImpPtr NewOldDigitalWaveformArrayTD() {
    TDImpPtr const table = OverCluster<TDDigitalTableImp>(NewDigitalTableClusterTD("x"), "Y");
    TDImpPtr const cluster = NewWaveformClusterTD(NewPartTD(kFloat64PartCode, "t0"), table);
    // The cast also gives null for a null cluster, so the single test of c below covers a failed
    // build too.
    auto* const c = dynamic_cast<TDMultiContainerImp*>(cluster.get());
    TDImpPtr const hiRes = NewHiResStartTimeTD();
    // A nonzero result from InsertEltTDAt is an error and abandons the layout.
    if (!c || !hiRes || c->InsertEltTDAt(hiRes, kHiResStartTimeElt))
        return TDImpPtr();
    TDImpPtr const waveform = OverCluster<TDDigitalWaveformImp>(cluster, nullptr);
    return waveform ? NewArrayPartTD(waveform, {kVariableDim}, nullptr) : TDImpPtr();
}

}  // namespace measure
