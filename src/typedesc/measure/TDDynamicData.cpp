/*
 * Builds the carried cluster of dynamic data from the inside out: a Float64 waveform, a
 * variable-sized array of it, then the cluster.
 */
#include "typedesc/measure/TDDynamicData.h"

#include <new>

#include "typedesc/container/TDArray.h"
#include "typedesc/measure/TDAnalogWaveform.h"
#include "typedesc/measure/TDWaveformParts.h"

TDImpPtr TDRapidelDynamicImp::MakeClusterTD() {
    TDImpPtr const waveform(new (std::nothrow) TDFloat64WaveformImp(gNullNameImpPtr, gNullTypedefImpPtr));
    return measure::NewClusterPartTD({measure::NewArrayPartTD(waveform, {kVariableDim}, nullptr)}, nullptr);
}
