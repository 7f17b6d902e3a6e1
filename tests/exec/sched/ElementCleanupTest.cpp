// The per-element cleanup pairs of a data space: one pair per element,
// refused while the element is being reset, called in index order once
// each, and registered through mode 6 from the running element.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "exec/support/CleanupTestSupport.h"
#include "exec/sched/ElementCleanup.h"

namespace ZB_FILE_LOCAL {

using ElementCleanupTest = CleanupTableTest;

// Registers the pairs out of order, the second clone first, so that the order of the calls can
// only come from the table. With two clones the elements are numbered top 1, entry 2 and clones 3
// and 4, and they use pairs 0 to 3.
TEST_F(ElementCleanupTest, EachElementHasItsPairAndAResetCallsThemInIndexOrder) {
    CleanupDS d("D.vi", 2);
    EXPECT_EQ(SetElementCleanupProc(d.Top(), nullptr, 0), mgNoErr);
    EXPECT_EQ(d.H()->cleanupTable, nullptr) << "a null procedure allocates nothing";
    EXPECT_EQ(SetElementCleanupProc(d.Clone(1), RecordCleanup, 4), mgNoErr);
    ASSERT_NE(d.H()->cleanupTable, nullptr);
    EXPECT_EQ(SetElementCleanupProc(d.Top(), RecordCleanup, 1), mgNoErr);
    EXPECT_EQ(SetElementCleanupProc(d.Entry(), RecordCleanup, 2), mgNoErr);
    EXPECT_EQ(SetElementCleanupProc(d.Clone(0), RecordCleanup, 3), mgNoErr);
    // Clearing is a registration with a null procedure. It empties pair 2 and leaves its
    // neighbours, so the later pass makes three calls and skips argument 3.
    EXPECT_EQ(SetElementCleanupProc(d.Clone(0), nullptr, 0), mgNoErr) << "the call returned: pair cleared";
    auto const* const pairs = static_cast<ElementCleanupPair const*>(d.H()->cleanupTable);
    EXPECT_EQ(pairs[0].arg, 1u) << "the element of index n uses pair n - 1";
    EXPECT_EQ(pairs[1].arg, 2u);
    EXPECT_EQ(pairs[2].proc, nullptr);
    EXPECT_EQ(pairs[3].arg, 4u);
    EXPECT_EQ(ElementCleanupPairOf(d.Clone(1)).arg, 4u);

    EXPECT_EQ(CallElementCleanupProcs(d.H()), 3);
    EXPECT_EQ(gCleanupCalls.Args(), (std::vector<uint32_t>{1, 2, 4}));
    EXPECT_EQ(CallElementCleanupProcs(d.H()), 0) << "each callback runs once";
    EXPECT_EQ(ElementCleanupPairOf(d.Top()).proc, nullptr);
}

TEST_F(ElementCleanupTest, AnElementBeingResetRegistersNothing) {
    CleanupDS d("D.vi", 1);
    ASSERT_EQ(SetElementCleanupProc(d.Clone(0), RecordCleanup, 3), mgNoErr);
    // A nonzero abort marks the element as being reset. The registration is then refused, and the
    // pair set before it goes as well: neither argument 3 nor 5 is left to be called.
    d.Clone(0)->abort = 1;
    EXPECT_EQ(SetElementCleanupProc(d.Clone(0), RecordCleanup, 5), kElementAbortingErr);
    EXPECT_EQ(ElementCleanupPairOf(d.Clone(0)).proc, nullptr) << "its pair is cleared";
    {
        // RTSetCleanupProc takes no element, so the scope object supplies the clone as the running
        // one. The inner block ends that before abort is changed.
        RunningElement const running(d.Clone(0));
        EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 6, 6), kElementAbortingErr);
    }
    d.Clone(0)->abort = 0;
    {
        RunningElement const running(d.Clone(0));
        EXPECT_EQ(RTSetCleanupProc(RecordCleanup, 7, 6), mgNoErr);
    }
    EXPECT_EQ(ElementCleanupPairOf(d.Clone(0)).arg, 7u);
    EXPECT_EQ(CleanupEntryCount(), 0) << "mode 6 stays out of the table";
    CallElementCleanupProcs(d.H());
    // Only 7 is called, so none of the refused registrations left a callback behind.
    EXPECT_EQ(gCleanupCalls.Args(), std::vector<uint32_t>{7});
}

TEST_F(ElementCleanupTest, ElementsOutsideTheDataSpaceAreRefused) {
    CleanupDS d("D.vi", 1);
    QElement stranger{};
    stranger.ds = d.H();
    // With one clone the valid indexes are 1 to 3. Index 4 would reach past the last pair, and
    // index 0 would give pair -1.
    stranger.index = 4;  // past the clone
    EXPECT_EQ(SetElementCleanupProc(&stranger, RecordCleanup, 1), mgArgErr);
    stranger.index = 0;
    EXPECT_EQ(SetElementCleanupProc(&stranger, RecordCleanup, 1), mgArgErr);
    EXPECT_EQ(SetElementCleanupProc(nullptr, RecordCleanup, 1), mgArgErr);
    EXPECT_EQ(ElementCleanupPairOf(&stranger).proc, nullptr);
    EXPECT_EQ(CallElementCleanupProcs(nullptr), 0);
}

// A callback runs without the data space's mutex: it may register again,
// and another thread may register meanwhile.
QElement* gReRegistered = nullptr;
std::atomic<bool> gOtherRegistered{false};
QElement* gOther = nullptr;

// Registers from two threads while the callback is still running. The join makes this a real test
// of the lock: if the caller held the data space's mutex, the other thread would wait for it and
// the callback would never return.
MgErr ReRegister(uint32_t arg) {
    gCleanupCalls.Add(arg);
    std::thread other([] { gOtherRegistered = SetElementCleanupProc(gOther, RecordCleanup, 9) == mgNoErr; });
    other.join();
    return SetElementCleanupProc(gReRegistered, RecordCleanup, arg + 10);
}

TEST_F(ElementCleanupTest, ACallbackRunsWithTheDataSpaceUnlocked) {
    CleanupDS d("D.vi", 1);
    gReRegistered = d.Top();
    gOther = d.Clone(0);
    ASSERT_EQ(SetElementCleanupProc(d.Top(), ReRegister, 1), mgNoErr);
    // The pass looks at each pair when it gets there. The clone's pair, filled during the first
    // callback, is still ahead and is called with 9, while the top element's new pair is already
    // behind and stays.
    EXPECT_EQ(CallElementCleanupProcs(d.H()), 2) << "the top element's, then the clone's the other thread set";
    EXPECT_TRUE(gOtherRegistered);
    EXPECT_EQ(gCleanupCalls.Args(), (std::vector<uint32_t>{1, 9}));
    // For 11 to survive, the old pair has to be emptied before its callback runs. Emptying it
    // afterwards would wipe the new registration.
    EXPECT_EQ(ElementCleanupPairOf(d.Top()).arg, 11u) << "registered again from the callback";
}

}  // namespace ZB_FILE_LOCAL
