/*
 * Counts bytes per second in a ring and turns them into a bucketed histogram on request.
 * LogBytesAt allocates the ring on first use and then either adds to the newest slot or moves on
 * to overwrite the oldest. GetNetLoadDataAt walks back from the newest slot to find the time span,
 * sizes the counts handle for it and then sums the seconds into buckets. Both hold the same lock
 * for their ring access.
 */
#include "server/panel/FPNetLoadLogger.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"

namespace {

constexpr int32_t kBucketWidthToken = 276;

// a + b, at most cap (a is not above it).
uint32_t CappedSum(uint32_t a, uint32_t b, uint32_t cap) {
    // Comparing with cap - a avoids a wrapping addition: for cap 100, a 90 and b 20, 20 > 10 gives
    // 100.
    return b > cap - a ? cap : a + b;
}

// A report without counts, starting at start.
MgErr ReportNothing(FPNetLoadEntry* entry, uint32_t start) {
    if (entry->counts)
        DSDisposeHandle(entry->counts);
    entry->counts = nullptr;
    entry->start = ATime128(start, 0);
    return mgNoErr;
}

}  // namespace

uint32_t FPNetLoadBucketWidth() {
    int32_t width = 1;
    // A missing or non-positive setting falls back to 1, since the width is later a divisor.
    if (CfgGetDefault(kCfgLong, CfgToken(kBucketWidthToken), &width) != mgNoErr || width < 1)
        width = 1;
    return static_cast<uint32_t>(width);
}

MgErr FPNetLoadLogger::LogBytesAt(uint32_t now, uint32_t n) {
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_ring) {
        // The trailing () zeroes the slots; a time of 0 marks an unused one and ends the walk in
        // GetNetLoadDataAt.
        m_ring.reset(new (std::nothrow) Second[kFPNetLoadRingSize]());
        if (!m_ring)
            return mFullErr;
    }
    // Only the newest slot is compared, so a second that comes round again after a clock change
    // gets a slot of its own.
    if (m_newest >= 0 && m_ring[m_newest].time == now) {
        m_ring[m_newest].bytes = CappedSum(m_ring[m_newest].bytes, n, std::numeric_limits<uint32_t>::max());
        return mgNoErr;
    }
    // Starting from -1, the first entry lands in slot 0; after slot 239 the index returns to 0.
    m_newest = (m_newest + 1) % kFPNetLoadRingSize;
    m_ring[m_newest] = {now, n};
    return mgNoErr;
}

MgErr FPNetLoadLogger::GetNetLoadDataAt(uint32_t since, FPNetLoadEntry* entry, uint32_t width,
                                        uint32_t now) const {
    if (!entry)
        return mgArgErr;
    width = std::max<uint32_t>(width, 1);
    entry->interval = static_cast<int32_t>(std::min<uint32_t>(width, std::numeric_limits<int32_t>::max()));
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_ring || m_newest < 0)
        return ReportNothing(entry, now);
    // The seconds from `since` on, newest first. A clock set back leaves
    // them out of order: the buckets span the earliest to the latest.
    int32_t passed = 0;
    uint32_t start = std::numeric_limits<uint32_t>::max();
    uint32_t last = 0;
    for (; passed < kFPNetLoadRingSize; ++passed) {
        Second const& s = Back(passed);
        if (s.time == 0 || s.time < since)
            break;
        start = std::min(start, s.time);
        last = std::max(last, s.time);
    }
    if (passed == 0)
        return ReportNothing(entry, since);
    // With start 100, last 107 and width 5 this gives 7 / 5 + 1 = 2 buckets, and 4 * 3 = 12 bytes
    // with the leading count. Second 104 falls in words[1], 105 in words[2].
    uint64_t const buckets = (last - start) / width + 1;
    uint64_t const bytes = sizeof(int32_t) * (buckets + 1);
    // A clock jump can make the span huge although the ring holds few entries; such a report is
    // refused before anything is allocated.
    if (bytes > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        return mFullErr;
    UHandle counts = entry->counts;
    if (MgErr const err = DSSetHSzClrOrNewHClr(&counts, static_cast<uint32_t>(bytes)))
        return err;
    entry->counts = counts;
    auto* const words = reinterpret_cast<int32_t*>(*counts);
    // Seconds without traffic have no slot, so their buckets keep this zero.
    std::memset(words, 0, static_cast<size_t>(bytes));
    words[0] = static_cast<int32_t>(buckets);
    for (int32_t i = passed - 1; i >= 0; --i) {
        Second const& s = Back(i);
        int32_t& cell = words[1 + (s.time - start) / width];
        // Cells are signed, so a full bucket stays at the int32 maximum instead of turning
        // negative.
        cell = static_cast<int32_t>(
            CappedSum(static_cast<uint32_t>(cell), s.bytes, std::numeric_limits<int32_t>::max()));
    }
    entry->start = ATime128(start, 0);
    return mgNoErr;
}
