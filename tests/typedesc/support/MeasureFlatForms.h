// Flat forms of measurement data spelled out with the flat helpers: the
// timestamp, waveforms of the current and of the old layout, and their parts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "typedesc/support/FlatTestSupport.h"

namespace flat {

// The carried cluster of the timestamp: four Int32.
inline Bytes TimestampCluster() {
    return Cluster({I32(), I32(), I32(), I32()});
}

inline Bytes Timestamp() {
    return MeasureData(6, TimestampCluster());
}

// A waveform of the flavor: t0, dt, "Y" of the samples and then the rest.
inline Bytes Waveform(int16_t flavor, Bytes const& sample, std::vector<Bytes> const& rest = {}) {
    std::vector<Bytes> elts = {Named(Timestamp(), "t0"), Named(Num(0x0A), "dt"), Named(Array({-1}, sample), "Y")};
    elts.insert(elts.end(), rest.begin(), rest.end());
    return MeasureData(flavor, Cluster(elts));
}

// The parts that follow "Y" in every waveform.
inline Bytes ErrorCluster() {
    return Named(Cluster({Named(Bool(), "status"), Named(I32(), "code"), Named(String(), "source")}), "error");
}

inline Bytes Attributes() {
    return Named(Desc(0x53), "attributes");
}

inline Bytes HiResT0() {
    return Named(Cluster({Num(0x0A), Num(0x0A)}), "hi res t0");
}

// The whole waveform of the flavor and sample: t0, dt, Y, error, attributes.
inline Bytes FullWaveform(int16_t flavor, Bytes const& sample) {
    return Waveform(flavor, sample, {ErrorCluster(), Attributes()});
}

// The old layout's cluster of the samples y: "t0" a Float64, "hi res t0"
// before "attributes".
inline Bytes OldWaveformCluster(Bytes const& y) {
    return Cluster({Named(Num(0x0A), "t0"), Named(Num(0x0A), "dt"), Named(y, "Y"), ErrorCluster(), HiResT0(),
                    Attributes()});
}

// A digital table's cluster whose 1-D array has that name.
inline Bytes DigitalTableCluster(std::string const& transitions = "transitions") {
    return Cluster({Named(Array({-1}, Num(0x07)), transitions), Named(Array({-1, -1}, Num(0x05)), "data")});
}

// The digital waveform over the digital table, and the dynamic data over an
// array of Float64 waveforms.
inline Bytes DigitalWaveform() {
    return MeasureData(8, Cluster({Named(Timestamp(), "t0"), Named(Num(0x0A), "dt"),
                                   Named(MeasureData(7, DigitalTableCluster()), "Y"), ErrorCluster(), Attributes()}));
}

inline Bytes DynamicData() {
    return MeasureData(9, Cluster({Array({-1}, FullWaveform(3, Num(0x0A)))}));
}

inline Bytes OldFloat64Waveform() {
    return MeasureData(1, OldWaveformCluster(Array({-1}, Num(0x0A))));
}

}  // namespace flat
