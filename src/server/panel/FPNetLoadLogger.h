// The traffic of a remote-panel connection or of one panel it shows, kept
// per second for the last 240 seconds that had traffic, and reported in
// buckets of a configured width.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/time/TimeManager.h"

inline constexpr int32_t kFPNetLoadRingSize = 240;

// One report: the time of the first bucket, the bucket width in seconds and
// an int32 array handle (element count, then the bytes of each bucket,
// oldest first); no handle when nothing falls in the report.
struct FPNetLoadEntry {
    ATime128 start;
    int32_t interval = 0;
    UHandle counts = nullptr;
};

// The bucket width of the reports: configuration token 276, 1 s when absent
// and at least 1 s.
uint32_t FPNetLoadBucketWidth();

class FPNetLoadLogger {
public:
    FPNetLoadLogger() = default;
    FPNetLoadLogger(FPNetLoadLogger const&) = delete;
    FPNetLoadLogger& operator=(FPNetLoadLogger const&) = delete;

    // Adds n bytes at the current second: 0, or 2 when the ring cannot be had.
    MgErr LogBytes(uint32_t n) { return LogBytesAt(TimeInSecs(), n); }
    MgErr LogBytesAt(uint32_t now, uint32_t n);

    // Fills the entry with the traffic from `since` on: 0, or the error of
    // sizing its counts handle.
    MgErr GetNetLoadData(uint32_t since, FPNetLoadEntry* entry) const {
        return GetNetLoadDataAt(since, entry, FPNetLoadBucketWidth(), TimeInSecs());
    }
    MgErr GetNetLoadDataAt(uint32_t since, FPNetLoadEntry* entry, uint32_t width, uint32_t now) const;

private:
    struct Second {
        uint32_t time;
        uint32_t bytes;
    };
    // The second `back` entries before the newest.
    Second const& Back(int32_t back) const {
        return m_ring[(m_newest - back + kFPNetLoadRingSize) % kFPNetLoadRingSize];
    }

    // The loggers are written by the thread that completes a connection's
    // I/O and read by the reports on the user-interface thread.
    mutable std::mutex m_lock;
    std::unique_ptr<Second[]> m_ring;
    int32_t m_newest = -1;
};
