// The layouts of waveforms flattened before 0x07004034: the start time "t0"
// a Float64, and "hi res t0", a pair of Float64, between "error" and
// "attributes".
#pragma once

#include "typedesc/core/descriptor/TD.h"

namespace measure {

// The interned old Float64 waveform whose cluster is the old layout of every
// analog waveform: that of built-in entry 398, the default old Float64
// waveform.
TDImpPtr OldAnalogWaveformLayout();
// The private 1-D array whose element is the old digital waveform: flavor 8
// over "t0" (Float64), "dt", "Y" (flavor 7 over "x" and "data"), "error",
// "hi res t0", "attributes".
TDImpPtr NewOldDigitalWaveformArrayTD();

}  // namespace measure
