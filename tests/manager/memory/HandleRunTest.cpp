// Runs of handles made and disposed from the thread's stock answer and count
// as DSNewHandle and DSDisposeHandle do, whatever the switches.

#include <cstring>
#include <vector>

#include "manager/memory/AllocTracker.h"
#include "manager/memory/HandleRun.h"
#include "manager/memory/MemZone.h"
#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

// Sizes stocked and not, on either side of a class boundary.
constexpr uint32_t kSizes[] = {0, 1, 9, 16, 17, 255, 256, 257, 5000};

// One setting for each pass of the test below; the debugger and the tracker are not switched on
// together.
enum class Mode { kPlain, kMemoryDebugger, kTracker };

TEST_F(MemoryTest, ARunMakesAndDisposesHandlesAsTheSingleCallsDo) {
    for (Mode const mode : {Mode::kPlain, Mode::kMemoryDebugger, Mode::kTracker}) {
        SCOPED_TRACE(static_cast<int>(mode));
        AllocTracker* const tracker = mode == Mode::kTracker ? NewAllocTracker() : nullptr;
        if (tracker)
            MemSetTrackers(tracker, nullptr);
        gMemoryDebugger = mode == Mode::kMemoryDebugger;
        // Stock pieces of every size first, as a copy after a release finds them.
        for (uint32_t const size : kSizes)
            DSDisposeHandle(DSNewHandle(size));
        // Taken after the warm-up loop, so the handles made there do not count in the differences
        // below.
        std::vector<uint32_t> const before = Counters();
        std::vector<UHandle> made;
        {
            // The inner scope ends this run before the counters are read, so they are compared as
            // its destructor leaves them.
            HandleRun run;
            // Three rounds over nine sizes leave 27 handles live at once, so a piece given out in
            // one round must not come back in the next.
            for (int round = 0; round < 3; ++round) {
                for (uint32_t const size : kSizes) {
                    UHandle const h = run.New(size);
                    ASSERT_NE(h, nullptr);
                    EXPECT_EQ(DSCheckHandle(h), mgNoErr);
                    EXPECT_EQ(DSGetHandleSize(h), static_cast<int32_t>(size));
                    EXPECT_EQ(reinterpret_cast<uintptr_t>(*h) % 16, 0u);
                    std::memset(*h, 0xA5, size);
                    if (tracker) {
                        EXPECT_EQ(tracker->VerifyItem(reinterpret_cast<intptr_t>(h)), 1);
                    }
                    made.push_back(h);
                }
            }
        }
        std::vector<uint32_t> const after = Counters();
        EXPECT_EQ(after[MemZoneRec::kNewHandles] - before[MemZoneRec::kNewHandles], made.size());
        EXPECT_EQ(after[MemZoneRec::kAllocations] - before[MemZoneRec::kAllocations], made.size());
        {
            HandleRun run;
            // Handles were pushed in the order of kSizes, round after round, so the index modulo 9
            // gives the size back: made[10] was made with kSizes[1], which is 1 byte.
            for (size_t i = 0; i < made.size(); ++i)
                EXPECT_EQ(run.Release(made[i]), static_cast<int32_t>(kSizes[i % std::size(kSizes)]));
        }
        for (UHandle const h : made)
            EXPECT_EQ(DSCheckHandle(h), mZoneErr);
        if (tracker) {
            // Ask the tracker before it is uninstalled: zero shows that the run's releases were
            // recorded as well as its allocations.
            EXPECT_EQ(tracker->GetNumUnreleasedObjs(), 0);
            MemSetTrackers(nullptr, nullptr);
        }
        gMemoryDebugger = false;
        EXPECT_EQ(DSHeapCheck(0), mgNoErr);
    }
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(MemoryTest, ARunReleasesAHandleThatIsNotValidAsDSDisposeHandleDoes) {
    UHandle const gone = DSNewHandle(8);
    DSDisposeHandle(gone);
    UHandle stackWord = nullptr;
    // Two kinds of bad handle: one that was valid and is disposed, and the address of a stack
    // variable, which never was one.
    for (UHandle const h : {gone, reinterpret_cast<UHandle>(&stackWord)}) {
        // The size query supplies the expected value, so the test requires Release to agree with
        // it and fixes no number itself.
        int32_t const size = DSGetHandleSize(h);
        HandleRun run;
        EXPECT_EQ(run.Release(h), size);
        EXPECT_EQ(DSCheckHandle(h), mZoneErr);
    }
    EXPECT_EQ(DSHeapCheck(0), mgNoErr);
}

TEST_F(MemoryTest, ARunFailsTheAllocationsInjectedAsFailures) {
    // Leaves a piece of this size in stock, so the null below cannot come from a lack of stock.
    DSDisposeHandle(DSNewHandle(8));
    // One failure is armed. The first New uses it up, and the second must succeed on the same run.
    MemInjectAllocFailures(1);
    HandleRun run;
    EXPECT_EQ(run.New(8), nullptr);
    UHandle const h = run.New(8);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(run.Release(h), 8);
}

}  // namespace ZB_FILE_LOCAL
