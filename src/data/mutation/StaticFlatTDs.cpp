/*
 * Defines small constant descriptors, each starting with its own size as a big-endian word, and
 * pointers to descriptors for the older-type rewrite.
 */
#include "data/mutation/StaticFlatTDs.h"

#include "data/mutation/MDTFlatClusters.h"

std::array<uint16_t, 4> gDatatypeLibVersion = {0, 0, 0, 0};

std::array<uint8_t, 4> const gVoidTD = {0x00, 0x04, 0x00, 0x00};
std::array<uint8_t, 8> const gStringTD = {0x00, 0x08, 0x00, 0x30, 0xFF, 0xFF, 0xFF, 0xFF};
std::array<uint8_t, 6> const gRefNumTD = {0x00, 0x06, 0x00, 0x70, 0x00, 0x00};

uint8_t const* const gStringTD71 = gStringTD.data();
uint8_t const* const gRefNumTD71 = gRefNumTD.data();
uint8_t const* const gAnalogWaveformTD71 = gFloat64WaveClustTD.data();
// Skips 6 + 4 * 1 = 10 bytes of array header, landing on the 134-byte element.
uint8_t const* const gOldAnalogWaveformTD71 = gArrayOldFloat64WaveClustTD.data() + FlatArrayEltOffset(1);
