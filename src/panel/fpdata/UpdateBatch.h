// The update batch: with batching ("FPUpdateRate" above 0) ordinary updates
// of every data space wait in one list, which timer 18 of the main event
// procedure drains once per period.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/report/MgErr.h"

class DataSpace;
class VirtualInstrument;

namespace zb::fpdata {

inline constexpr int32_t kBatchGrowBy = 128;
inline constexpr int32_t kTimerFlushDCOBatch = 18;

// Only while *batched is 0: appends {dsh, vi}, sets *batched and starts the
// timer. 2 when the list cannot grow.
MgErr AddDCOUpdateBatch(DataSpace* dsh, VirtualInstrument* vi, std::atomic<int32_t>* batched);
// Only while *batched is 1: the entry from the end, *batched cleared; the
// timer stopped once the list is empty.
void RemoveDCOUpdateBatch(DataSpace* dsh, VirtualInstrument* vi, std::atomic<int32_t>* batched);
// User-interface thread: processes the entries there were when it began.
void FlushDCOUpdateBatch();
void DisposeDCOUpdateBatch();

// Entries waiting now.
int32_t DCOUpdateBatchCount();

}  // namespace zb::fpdata
