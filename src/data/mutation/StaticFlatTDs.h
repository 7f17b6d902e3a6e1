// The constant flat descriptors of the data operations and the version-7.1
// descriptor pointers the rewrite of older types reads: big-endian type data.
#pragma once

#include <array>
#include <cstdint>

// The library-version record of the module: four 16-bit words, cleared
// when the module is initialised.
extern std::array<uint16_t, 4> gDatatypeLibVersion;

// Void; a variable string; a refnum of kind 0.
extern std::array<uint8_t, 4> const gVoidTD;
extern std::array<uint8_t, 8> const gStringTD;
extern std::array<uint8_t, 6> const gRefNumTD;

// The string and refnum above; the Float64 waveform; the element of the
// one-dimensional array of old Float64 waveforms.
extern uint8_t const* const gStringTD71;
extern uint8_t const* const gRefNumTD71;
extern uint8_t const* const gAnalogWaveformTD71;
extern uint8_t const* const gOldAnalogWaveformTD71;

// Where the element of a flat array of that many dimensions starts, after
// the header, the dimension count and the dimension words.
constexpr uint32_t FlatArrayEltOffset(uint32_t dims) {
    return 6 + 4 * dims;
}
