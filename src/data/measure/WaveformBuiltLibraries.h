// Waveforms between the objects that built shared libraries take and return
// and engine data: the engine's own objects are copied directly, foreign
// ones are reached only through their function tables.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDHandles.h"

enum : int32_t { kConvertOneWaveform = 0, kConvertWaveformArray = 1 };

extern "C" {
int32_t BldDllConvertQLCOMToZBData(void* object, uint8_t* flatTD, void* data, int32_t mode);
int32_t BldDllConvertZBDataToQLCOM(void* data, uint8_t* flatTD, void* object, int32_t mode);
}

int32_t BldDllConvertQLCOMToZBDataTDR(void* object, TDR const& td, void* data, int32_t mode);
int32_t BldDllConvertZBDataToQLCOMTDR(void* data, TDR const& td, void* object, int32_t mode);
