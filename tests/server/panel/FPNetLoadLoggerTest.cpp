/*
 * Checks a ring of per-second byte counts and the reports drawn from it. LogBytesAt adds bytes to
 * a second, and GetNetLoadDataAt sums the seconds from a given start into buckets of a given
 * width. Most tests pass their own times, so results do not depend on the clock; the observer test
 * uses the real one. Read turns a reported entry into a plain value that can be compared.
 */
#include "server/panel/FPNetLoadLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

#include "server/panel/FPObserver.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

// Above INT32_MAX (2,147,483,647) but within uint32_t, so treating the seconds as signed 32-bit
// values would show up as wrong start times.
constexpr uint32_t kT = 3'900'000'000u;

// The entry's report: start seconds, interval and the counts (none: empty).
struct Report {
    int64_t start;
    int32_t interval;
    std::vector<int32_t> counts;
    bool operator==(Report const&) const = default;
};

void PrintTo(Report const& r, std::ostream* os) {
    *os << "start " << r.start << ", interval " << r.interval << ", counts {";
    for (int32_t c : r.counts)
        *os << ' ' << c;
    *os << " }";
}

Report Read(FPNetLoadEntry const& e) {
    Report r{e.start.WholeSeconds(), e.interval, {}};
    if (e.counts) {
        // The handle holds a count word followed by that many values. Counts {3, 4} are stored as
        // 2, 3, 4 and take 12 bytes, which the size check confirms.
        auto const* words = reinterpret_cast<int32_t const*>(*e.counts);
        r.counts.assign(words + 1, words + 1 + words[0]);
        EXPECT_EQ(DSGetHandleSize(e.counts), static_cast<int32_t>(sizeof(int32_t) * (words[0] + 1)));
    }
    return r;
}

class FPNetLoadLoggerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EnsureProcessZone(), mgNoErr); }
};

// Frees the counts handle at the end of the scope, also when a fatal assertion returns early.
struct Entry : FPNetLoadEntry {
    ~Entry() {
        if (counts)
            DSDisposeHandle(counts);
    }
};

TEST_F(FPNetLoadLoggerTest, Reports) {
    struct Case {
        char const* name;
        std::vector<std::pair<uint32_t, uint32_t>> logged;  // (second, bytes)
        uint32_t since, width;
        Report expected;
    };
    // With width 20, the bytes at kT and kT + 5 share the first bucket (1 + 2 = 3) and those at kT
    // + 25 fall in the second, giving {3, 4}. A start of kT + 3 moves on to the next logged
    // second, kT + 5. After a clock set back, the report starts at the earlier second although it
    // was logged last.
    Case const cases[] = {
        {"never logged: now, no counts", {}, kT, 1, {kT + 100, 1, {}}},
        {"same second adds up", {{kT, 10}, {kT, 5}}, kT, 1, {kT, 1, {15}}},
        {"since after every entry", {{kT, 10}}, kT + 1, 1, {kT + 1, 1, {}}},
        {"one-second buckets", {{kT, 1}, {kT + 2, 2}}, 0, 1, {kT, 1, {1, 0, 2}}},
        {"width 20", {{kT, 1}, {kT + 5, 2}, {kT + 25, 4}}, kT, 20, {kT, 20, {3, 4}}},
        {"since inside the ring", {{kT, 1}, {kT + 5, 2}, {kT + 9, 4}}, kT + 3, 1, {kT + 5, 1, {2, 0, 0, 0, 4}}},
        {"width 0 counts as 1", {{kT, 7}}, 0, 0, {kT, 1, {7}}},
        {"a clock set back stays inside the counts", {{kT + 10, 1}, {kT, 2}}, 0, 1,
         {kT, 1, {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        FPNetLoadLogger log;
        for (auto const& [second, bytes] : c.logged)
            ASSERT_EQ(log.LogBytesAt(second, bytes), mgNoErr);
        Entry e;
        // The current time, kT + 100, shows up only in the row with nothing logged, where it
        // becomes the start.
        ASSERT_EQ(log.GetNetLoadDataAt(c.since, &e, c.width, kT + 100), mgNoErr);
        EXPECT_EQ(Read(e), c.expected);
    }
}

TEST_F(FPNetLoadLoggerTest, The241stSecondOverwritesTheOldest) {
    FPNetLoadLogger log;
    // Runs one second past the ring's size. Second s carries s + 1 bytes, so once second 0 is
    // overwritten the oldest count is 2 and the newest is the ring size plus 1.
    for (uint32_t s = 0; s <= kFPNetLoadRingSize; ++s)
        ASSERT_EQ(log.LogBytesAt(kT + s, s + 1), mgNoErr);
    Entry e;
    ASSERT_EQ(log.GetNetLoadDataAt(0, &e, 1, kT + 1000), mgNoErr);
    Report const r = Read(e);
    EXPECT_EQ(r.start, kT + 1);
    ASSERT_EQ(r.counts.size(), static_cast<size_t>(kFPNetLoadRingSize));
    EXPECT_EQ(r.counts.front(), 2);
    EXPECT_EQ(r.counts.back(), kFPNetLoadRingSize + 1);
}

TEST_F(FPNetLoadLoggerTest, ReportReusesAndDropsTheCountsHandle) {
    FPNetLoadLogger log;
    ASSERT_EQ(log.LogBytesAt(kT, 3), mgNoErr);
    Entry e;
    ASSERT_EQ(log.GetNetLoadDataAt(kT, &e, 1, kT), mgNoErr);
    ASSERT_NE(e.counts, nullptr);
    ASSERT_EQ(log.GetNetLoadDataAt(kT, &e, 1, kT), mgNoErr);
    EXPECT_EQ(Read(e).counts, std::vector<int32_t>{3});
    // Nothing was logged from kT + 1 on, so the old handle is disposed and the pointer nulled; a
    // stale pointer would be disposed again by ~Entry.
    ASSERT_EQ(log.GetNetLoadDataAt(kT + 1, &e, 1, kT + 1), mgNoErr);
    EXPECT_EQ(e.counts, nullptr);
}

TEST_F(FPNetLoadLoggerTest, ByteCountsSaturate) {
    FPNetLoadLogger log;
    ASSERT_EQ(log.LogBytesAt(kT, 0xFFFFFFF0u), mgNoErr);
    // A plain 32-bit sum would wrap to 0xF0. The report's counts are signed, so the capped total
    // appears as INT32_MAX.
    ASSERT_EQ(log.LogBytesAt(kT, 0x100u), mgNoErr);
    Entry e;
    ASSERT_EQ(log.GetNetLoadDataAt(kT, &e, 1, kT), mgNoErr);
    EXPECT_EQ(Read(e).counts, std::vector<int32_t>{INT32_MAX});
}

// I/O threads log the same second while the user-interface thread reports:
// every report is one bucket, and no byte is lost.
TEST_F(FPNetLoadLoggerTest, LoggingWhileReporting) {
    constexpr int kThreads = 3;
    constexpr int kLogs = 20000;
    FPNetLoadLogger log;
    std::atomic<int> running{kThreads};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            for (int k = 0; k < kLogs; ++k)
                EXPECT_EQ(log.LogBytesAt(kT, 1), mgNoErr);
            --running;
        });
    Entry e;
    // No fatal check while the writers run: they are joined first.
    do {
        // A fatal check would return from the test, and destroying a std::thread that is still
        // joinable terminates the process.
        EXPECT_EQ(log.GetNetLoadDataAt(kT, &e, 1, kT), mgNoErr);
        Report const r = Read(e);
        // The list may be empty, because a report can come before the first byte is logged.
        EXPECT_LE(r.counts.size(), 1u);
    } while (running.load() > 0);
    for (std::thread& t : threads)
        t.join();
    // Read again after the joins, when each write has landed: 3 threads times 20000 single bytes
    // make 60000.
    ASSERT_EQ(log.GetNetLoadDataAt(kT, &e, 1, kT), mgNoErr);
    EXPECT_EQ(Read(e), (Report{kT, 1, {kThreads * kLogs}}));
}

TEST_F(FPNetLoadLoggerTest, RemoteObserverReportsBothDirections) {
    RemoteFPObserver obs(nullptr);
    // Read before logging, and the report starts one second earlier, so the bytes stay in range if
    // the clock ticks in between.
    uint32_t const now = TimeInSecs();
    ASSERT_EQ(obs.sentLoad.LogBytes(40), mgNoErr);
    ASSERT_EQ(obs.receivedLoad.LogBytes(12), mgNoErr);
    Entry sent, received;
    ASSERT_EQ(obs.GetNetLoadData(now - 1, &sent, &received), mgNoErr);
    EXPECT_EQ(sent.interval, static_cast<int32_t>(FPNetLoadBucketWidth()));
    ASSERT_NE(sent.counts, nullptr);
    ASSERT_NE(received.counts, nullptr);
    // Adds up the buckets, so it does not matter which of them holds the bytes.
    auto sum = [](Report const& r) {
        int32_t n = 0;
        for (int32_t c : r.counts)
            n += c;
        return n;
    };
    EXPECT_EQ(sum(Read(sent)), 40);
    EXPECT_EQ(sum(Read(received)), 12);
    // The other observers carry no load logs.
    LocalFPObserver local;
    EXPECT_EQ(local.GetNetLoadData(0, &sent, &received), 0);
}

}  // namespace ZB_FILE_LOCAL
