// Measurement data (type code 0x54) are told apart by their flavor, a signed
// 16-bit word after the header of the flat form: 1 to 20, 4 naming no kind.
// The flavors' kinds, and the flavor fields of flat descriptors.
#pragma once

#include <cstdint>

#include "typedesc/core/flat/TDIter.h"

inline constexpr int32_t kMeasureDataCode = 0x54;
// Where the flavor and the carried cluster sit in the flat form, behind the
// typedef wrappers.
inline constexpr uint32_t kFlavorAt = 4;
inline constexpr uint32_t kCarriedClusterAt = 6;

enum : int32_t {
    kOldFloat64WaveformFlavor = 1,
    kInt16WaveformFlavor = 2,
    kFloat64WaveformFlavor = 3,
    kTimestampFlavor = 6,
    kDigitalTableFlavor = 7,
    kDigitalWaveformFlavor = 8,
    kDynamicDataFlavor = 9,
};

// 1 to 20 but 4.
bool IsValidMDTFlavor(int32_t flavor);
// The analog waveforms: 1 to 3, 5 and 10 to 20.
bool IsAnalogWaveformFlavor(int32_t flavor);

// The flavor of the flat descriptor behind its typedef wrappers, sign-extended;
// 0 when it is not measurement data or not whole.
int32_t GetMDTFlavor(TDIter flat);
// Stores the flavor in the flat descriptor behind its typedef wrappers. A
// descriptor that is not measurement data is reported ("Can't SetMDTFlavor of
// non-MDT") and left as it is.
void SetMDTFlavor(TDIter flat, int32_t flavor);
