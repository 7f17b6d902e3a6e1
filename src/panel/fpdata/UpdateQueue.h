// The front-panel update queue of a data space: execution threads append
// records, the first of a burst posts internal message 12 (or, batching,
// joins the update batch), and the user-interface thread carries them out.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"

class DataSpace;
class VirtualInstrument;

namespace zb::fpdata {

inline constexpr uint32_t kUpdateQueueMagic = 0x55445155;  // 'UDQU'
inline constexpr int32_t kMsgProcessUpdateQueue = 12;

enum UpdateKind : int32_t {
    kUQNoop = 0,
    kUQDCOUpdate = 2,
    kUQSynchronize = 3,
    kUQExecState = 4,
};

struct HeapUpdateQueue {
    uint32_t magic = kUpdateQueueMagic;
    // Read and set by writers without the lock: a double post is harmless.
    std::atomic<int32_t> posted{0};
    std::atomic<int32_t> batched{0};
    int32_t processing = 0;  // user-interface thread only
    ThMutex mutex = nullptr;
    std::unique_ptr<std::vector<UpdateQueueRecord>> records;
};

// Null when the mutex or the list cannot be made.
HeapUpdateQueue* NewHeapUpdateQueue(int32_t capacity);
void DisposeHeapUpdateQueue(HeapUpdateQueue* queue);

// The queue of the data space behind the header; null for none.
HeapUpdateQueue* UpdateQueueOf(DSHeader const* ds);

MgErr QueueUpdate(DSHeader* ds, uint32_t a, uint32_t b, int32_t kind);
// The first record into the outputs and the number there were before;
// all 0 when the queue is empty or missing.
MgErr DequeueUpdate(DSHeader* ds, void** handle, uint32_t* a, uint32_t* b, int32_t* kind, int32_t* count);
// User-interface thread only.
void ProcessUpdateQueue(DataSpace* dsh, VirtualInstrument* vi, int32_t fromMessage);

// Internal message 12 for the data space and its VI.
MgErr PostUpdateMessage(DataSpace* ds, VirtualInstrument* vi, int32_t dropIfEqual);

}  // namespace zb::fpdata
