/*
 * Builds the carried clusters that the two digital kinds' constructors hand to their base, and
 * gives out the sample element of the digital waveform.
 */
#include "typedesc/measure/TDDigitalData.h"

#include "typedesc/measure/TDTimestamp.h"
#include "typedesc/measure/TDWaveformParts.h"

TDImpPtr TDDigitalTableImp::MakeClusterTD() {
    return measure::NewDigitalTableClusterTD("transitions");
}

TDImpPtr TDDigitalWaveformImp::MakeClusterTD() {
    return measure::NewWaveformClusterTD(measure::NewNamedPartTD<TDTimestampImp>("t0"),
                                         measure::NewNamedPartTD<TDDigitalTableImp>("Y"));
}

TDImpPtr TDDigitalWaveformImp::GetWaveformWave() const {
    return CarriedEltTD(measure::kSampleArrayElt);
}
