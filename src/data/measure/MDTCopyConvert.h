// Copies of measurement data between flavors: by class, between the old
// Float64 waveform and the current waveforms field by field, and between
// digital tables and digital waveforms through the waveform's "Y". Each datum
// is laid out by its descriptor's carried cluster; a conversion that needs a
// field the carried cluster lacks fails with 1 and writes nothing.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

// A datum of srcFlavor laid out by srcCarried into one of dstFlavor laid out
// by dstCarried. 1 for a flavor without a class (nothing is written).
MgErr CopyConvertMeasureData(void const* src, void* dst, int32_t srcFlavor, int32_t dstFlavor, int32_t flags,
                             TDR const& srcCarried, TDR const& dstCarried);
// Through the flavors' own clusters.
MgErr CopyConvertMeasureData(void const* src, void* dst, int32_t srcFlavor, int32_t dstFlavor, int32_t flags);

// Field by field between the old Float64 waveform and another waveform, each
// given by its carried cluster; toOld when the destination is the old form.
// "hi res t0" is neither read nor written.
MgErr CopyConvertOldWaveform(TDR const& srcCarried, TDR const& dstCarried, void const* src, void* dst, int32_t toOld);
// Between a digital table and a digital waveform, through the waveform's "Y"
// (field 2); otherwise a converting copy of the carried clusters.
MgErr CopyConvertDigitalData(TDR const& dstCarried, int32_t dstFlavor, TDR const& srcCarried, int32_t srcFlavor,
                             void* dst, void const* src);
