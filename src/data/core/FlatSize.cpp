/*
 * Forwards two queries about a datum to procedures installed through the setters. Each query loads
 * its slot once, so the pointer tested is the pointer called.
 */
#include "data/core/FlatSize.h"

#include "manager/report/HookCensus.h"

namespace {

HookSlot<FlatSizeProc> gFlatSize{"data.SetFlatSizeProc"};
HookSlot<ComputeDSStatsProc> gStats{"data.SetComputeDSStatsProc"};

}  // namespace

void SetFlatSizeProc(FlatSizeProc proc) {
    gFlatSize.store(proc);
}

int32_t FlatSizeTDR(TDR const& td, void const* data) {
    auto const proc = gFlatSize.load();
    return proc ? proc(td, data) : 0;
}

void SetComputeDSStatsProc(ComputeDSStatsProc proc) {
    gStats.store(proc);
}

void ComputeDSStats(void* data, int32_t size, TDR const& td, int32_t* handles, int32_t* bytes) {
    // Without a procedure the caller's counts stay as they were.
    if (auto const proc = gStats.load())
        proc(data, size, td, handles, bytes);
}
