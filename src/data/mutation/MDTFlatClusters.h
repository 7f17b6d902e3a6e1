// The flat descriptors of the Float64 waveform (flavor 3, 134 bytes) and of
// a one-dimensional variable array of the old Float64 waveform (flavor 1,
// 144 bytes): big-endian type data, built once at static initialisation.
#pragma once

#include <array>
#include <cstdint>

inline constexpr uint32_t kFloat64WaveClustTDSize = 134;
inline constexpr uint32_t kArrayOldFloat64WaveClustTDSize = 144;

extern std::array<uint8_t, kFloat64WaveClustTDSize> const gFloat64WaveClustTD;
extern std::array<uint8_t, kArrayOldFloat64WaveClustTDSize> const gArrayOldFloat64WaveClustTD;
