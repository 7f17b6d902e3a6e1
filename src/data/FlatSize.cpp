/*
 * Keeps the statistics procedure in an atomic pointer, loaded once per call so the null test and
 * call agree.
 */
#include "data/FlatSize.h"

#include <atomic>

namespace {

std::atomic<ComputeDSStatsProc> gStats{nullptr};

}  // namespace

void SetComputeDSStatsProc(ComputeDSStatsProc proc) {
    gStats.store(proc);
}

void ComputeDSStats(void* data, int32_t size, TDR const& td, int32_t* handles, int32_t* bytes) {
    if (auto const proc = gStats.load())
        proc(data, size, td, handles, bytes);
}
