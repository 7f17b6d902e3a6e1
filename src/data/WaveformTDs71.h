// The flat waveform descriptors of the 7.1 form that the rewriting of older
// stored types compares against: the Float64 waveform itself, and the old
// Float64 waveform as the element of its one-dimensional array descriptor.
#pragma once

#include <cstdint>

extern uint8_t const* const gAnalogWaveformTD71;
extern uint8_t const* const gOldAnalogWaveformTD71;
