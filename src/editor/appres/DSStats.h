// Statistics of a data space: the handles its data holds and their bytes,
// by a walk of typed data.
#pragma once

#include <cstdint>

class TDR;

struct DSStatsAcc {
    int32_t handles = 0;
    int32_t bytes = 0;
};

// The callback of a walk: context, datum, its type.
using WalkTypedDataProc = void (*)(void* context, void const* datum, TDR const& td);

// Counts the datum into the accumulator (a DSStatsAcc).
void CalcDSStats(void* acc, void const* p, TDR const& td);
// The handles met in the data from start to end; the callback runs for each
// datum that holds one (arrays before their elements unless postOrder) and
// for each datum without handles.
int32_t WalkTypedData(WalkTypedDataProc proc, int32_t postOrder, void* context, TDR const& td, void const* start,
                      void const* end);
// The walk behind ComputeDSStats (installed as its procedure): adds the
// data's handles and bytes to the outs (either may be null).
void ShellComputeDSStats(void* data, int32_t size, TDR const& td, int32_t* handles, int32_t* bytes);
