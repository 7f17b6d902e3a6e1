#include "data/WaveformTDs71.h"

#include "data/MDTFlatClusters.h"

namespace {

// The element of a flat array descriptor without typedef wrappers: behind
// the header, the dimension count and one size word per dimension.
constexpr uint32_t kOneDimArrayEltAt = 6 + 4 * 1;

}  // namespace

uint8_t const* const gAnalogWaveformTD71 = gFloat64WaveClustTD.data();
uint8_t const* const gOldAnalogWaveformTD71 = gArrayOldFloat64WaveClustTD.data() + kOneDimArrayEltAt;
