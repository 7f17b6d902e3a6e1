// Conversions with dynamic data (flavor 9) on one side. Dynamic data is held
// as a one-dimensional array of Float64 waveforms. A kind is a flavor (1 to
// 20) or the negated type code of a plain type.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/time/TimeManager.h"
#include "typedesc/core/descriptor/TDHandles.h"

// src of srcKind into dst of dstKind, each laid out by its type (the carried
// cluster of measurement data, else the plain type; an empty one stands for
// the kind's own). Dynamic data whose carried cluster is laid out otherwise
// than the flavor's own: 1. A pair with no conversion: 53, nothing written.
MgErr ConvertDynamicData(void const* src, void* dst, int32_t srcKind, int32_t dstKind, int32_t flags,
                         TDR const& srcLayout, TDR const& dstLayout);

extern "C" {
// Through the kinds' own types.
MgErr CopyConvertDynamicData(void const* src, void* dst, int32_t srcKind, int32_t dstKind, int32_t flags);
}  // extern "C"

// The descriptors' form of the conversion, which the descriptors call.
MgErr CopyConvertDynamicDataTyped(void const* src, void* dst, int32_t srcKind, int32_t dstKind, int32_t flags,
                                  TDR const& srcType, TDR const& dstType);

// Makes the handle hold exactly one Float64 waveform (t0 now, dt 1.0, the
// rest cleared) and gives its address.
MgErr MakeOneWaveformDynamicData(DSHandle* h, unsigned char** waveform);

// The clock that stamps new dynamic data; null restores GetCurrentATime128.
using DynamicDataClock = void (*)(ATime128*);
void SetDynamicDataClock(DynamicDataClock clock);
