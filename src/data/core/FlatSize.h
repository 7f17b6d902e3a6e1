// The flattened size of a datum and the data-space statistics walk, as the
// variant's accounting asks for them. Each is its owning layer's (the
// flattening, the data spaces), installed at start-up: without them a datum
// flattens to 0 bytes and the walk counts nothing.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDHandles.h"

// At the current version.
using FlatSizeProc = int32_t (*)(TDR const& td, void const* data);
void SetFlatSizeProc(FlatSizeProc proc);
int32_t FlatSizeTDR(TDR const& td, void const* data);

// Adds the handles and bytes the datum holds to the counts.
using ComputeDSStatsProc = void (*)(void* data, int32_t size, TDR const& td, int32_t* handles, int32_t* bytes);
void SetComputeDSStatsProc(ComputeDSStatsProc proc);
void ComputeDSStats(void* data, int32_t size, TDR const& td, int32_t* handles, int32_t* bytes);
