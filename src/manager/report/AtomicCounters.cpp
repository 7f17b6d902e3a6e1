#include "manager/report/AtomicCounters.h"

#include <atomic>

#include "manager/report/ProcessorGlue.h"

extern "C" int32_t AtomicIncrement(int32_t* p) {
    return static_cast<int32_t>(AtomicFetchAndAdd(reinterpret_cast<uint32_t*>(p), 1) + 1u);
}

extern "C" int32_t AtomicDecrement(int32_t* p) {
    return static_cast<int32_t>(AtomicFetchAndAdd(reinterpret_cast<uint32_t*>(p), -1) - 1u);
}

extern "C" int32_t AtomicIsSet(uint32_t const* p) {
    // A plain read; relaxed so that it may race with the atomic writers.
    return std::atomic_ref<uint32_t>(*const_cast<uint32_t*>(p)).load(std::memory_order_relaxed) != 0 ? 1 : 0;
}
