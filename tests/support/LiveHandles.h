// Counts the handles made and not disposed while it lives.
#pragma once

#include <cstdint>

#include "manager/memory/AllocTracker.h"
#include "manager/memory/MemoryManager.h"

// For its life, every handle made is tracked: Live() counts those not disposed.
class LiveHandles {
public:
    LiveHandles() : m_tracker(NewAllocTracker()) { MemSetTrackers(m_tracker, nullptr); }
    ~LiveHandles() { MemSetTrackers(nullptr, nullptr); }
    LiveHandles(LiveHandles const&) = delete;
    LiveHandles& operator=(LiveHandles const&) = delete;
    int32_t Live() const { return m_tracker->GetNumUnreleasedObjs(); }

private:
    AllocTracker* m_tracker;
};
