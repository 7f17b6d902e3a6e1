// Counts the handles (or fixed pointers) made and not disposed while it lives.
#pragma once

#include <cstdint>

#include "manager/memory/AllocTracker.h"
#include "manager/memory/MemoryManager.h"

// For its life, every handle (pointer) made is tracked: Live() counts those
// not disposed.
template <bool kPointers>
class LiveAllocations {
public:
    LiveAllocations() : m_tracker(NewAllocTracker()) {
        MemSetTrackers(kPointers ? nullptr : m_tracker, kPointers ? m_tracker : nullptr);
    }
    ~LiveAllocations() { MemSetTrackers(nullptr, nullptr); }
    LiveAllocations(LiveAllocations const&) = delete;
    LiveAllocations& operator=(LiveAllocations const&) = delete;
    int32_t Live() const { return m_tracker->GetNumUnreleasedObjs(); }

private:
    AllocTracker* m_tracker;
};
using LiveHandles = LiveAllocations<false>;
using LivePointers = LiveAllocations<true>;
