// The flattened size of a datum and the data-space statistics walk, as the
// variant's accounting asks for them. The statistics walk is the owning
// layer's, installed at start-up, and counts nothing without it.
#pragma once

#include <cstdint>

#include "typedesc/core/TDHandles.h"

// At the current version.
int32_t FlatSizeTDR(TDR const& td, void const* data);

// Adds the handles and bytes the datum holds to the counts.
using ComputeDSStatsProc = void (*)(void* data, int32_t size, TDR const& td, int32_t* handles, int32_t* bytes);
void SetComputeDSStatsProc(ComputeDSStatsProc proc);
void ComputeDSStats(void* data, int32_t size, TDR const& td, int32_t* handles, int32_t* bytes);
