// Scratch fields of object heaps: reservations, nesting levels, the walks
// over a heap and what a corrupt heap does to them.
#include "objheap/ObjScratch.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "objheap/HeapWatcher.h"
#include "objheap/support/TestObjHeap.h"
#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

using Values = std::vector<uint32_t>;

// Three objects around a free block; the fields start as 7, 0 and 9.
std::vector<TestBlock> StandardBlocks() {
    return {Object(16, 7), FreeBlock(12), Object(8, 0), Object(24, 9)};
}

class ObjScratchTest : public MemoryTest {};

struct EdgeCase {
    char const* name;
    std::function<void(TestObjHeap&)> run;
};

TEST_F(ObjScratchTest, EdgeCases) {
    EdgeCase const cases[] = {
        {"the same reason twice: released 0, then 1",
         [](TestObjHeap& h) {
             EXPECT_EQ(ReserveObjScratch(h.heap(), 4), 1);
             EXPECT_EQ(ReserveObjScratch(h.heap(), 4), 0);
             EXPECT_EQ(ObjScratchReason(h.heap()), 4);
             EXPECT_EQ(ReleaseObjScratch(h.heap(), 4), 0);
             EXPECT_EQ(ObjScratchReason(h.heap()), 4);
             EXPECT_EQ(ReleaseObjScratch(h.heap(), 4), 1);
             EXPECT_EQ(ObjScratchReason(h.heap()), 0);
             EXPECT_EQ(h.header()->scratch, nullptr);
         }},
        {"reasons 3 then 5: level-0 values kept, no stacks after the release",
         [](TestObjHeap& h) {
             EXPECT_EQ(ReserveObjScratch(h.heap(), 3), 1);
             EXPECT_EQ(h.values(), (Values{0, 0, 0}));  // a first level starts cleared
             h.setValue(0, 7);
             h.setValue(2, 9);
             EXPECT_EQ(ReserveObjScratch(h.heap(), 5), 1);
             EXPECT_EQ(h.stackCount(), 2u);  // only the objects holding a value
             EXPECT_EQ(h.field(1), 0u);
             EXPECT_EQ(h.values(), (Values{0, 0, 0}));
             h.setValue(0, 100);
             h.setValue(1, 200);
             EXPECT_EQ(h.values(), (Values{100, 200, 0}));
             EXPECT_EQ(ReleaseObjScratch(h.heap(), 5), 1);
             EXPECT_EQ(h.stackCount(), 0u);
             EXPECT_EQ(ObjScratchReason(h.heap()), 3);
             EXPECT_EQ((Values{h.field(0), h.field(1), h.field(2)}), (Values{7, 0, 9}));
             EXPECT_EQ(ReleaseObjScratch(h.heap(), 3), 1);
         }},
        {"an unreserved heap has reason 0",
         [](TestObjHeap& h) {
             EXPECT_EQ(ObjScratchReason(h.heap()), 0);
             EXPECT_EQ(ZeroObjScratch(h.heap(), h.objects()[0]), 1);
             EXPECT_EQ(h.field(0), 7u);
         }},
        {"a watcher answers null once its object is gone",
         [](TestObjHeap& h) {
             heapWatcher first(h.heap(), h.address(0));
             heapWatcher second(h.heap(), h.address(1));
             EXPECT_EQ(first.Get(), h.address(0));
             EXPECT_EQ(second.Get(), h.address(1));
             h.header()->watchers->ObjectGone(h.address(0));
             EXPECT_EQ(first.Get(), nullptr);
             EXPECT_EQ(second.Get(), h.address(1));
         }},
        {"destroying the head watcher makes the next the head",
         [](TestObjHeap& h) {
             heapWatcher first(h.heap(), h.address(0));
             auto second = std::make_unique<heapWatcher>(h.heap(), h.address(1));
             EXPECT_EQ(h.header()->watchers, second.get());
             second.reset();
             EXPECT_EQ(h.header()->watchers, &first);
             EXPECT_EQ(first.next, nullptr);
         }},
    };
    for (EdgeCase const& c : cases) {
        SCOPED_TRACE(c.name);
        TestObjHeap heap(StandardBlocks());
        c.run(heap);
        EXPECT_EQ(m_reports.count(), 0u);
    }
}

TEST_F(ObjScratchTest, ThreeLevelsKeepAValueEachUntilReleased) {
    TestObjHeap h(StandardBlocks());
    ReserveObjScratch(h.heap(), 1);
    h.setValue(0, 10);
    ReserveObjScratch(h.heap(), 2);
    h.setValue(0, 20);
    ReserveObjScratch(h.heap(), 3);
    h.setValue(0, 30);
    h.setValue(2, 33);
    EXPECT_EQ(h.values(), (Values{30, 0, 33}));
    EXPECT_EQ(ReleaseObjScratch(h.heap(), 3), 1);
    EXPECT_EQ(h.values(), (Values{20, 0, 0}));
    EXPECT_EQ(h.stackCount(), 3u);  // reading the second object's value made one
    EXPECT_EQ(ReleaseObjScratch(h.heap(), 2), 1);
    EXPECT_EQ(h.values(), (Values{10, 0, 0}));
    EXPECT_EQ(h.stackCount(), 0u);
    EXPECT_EQ(ReleaseObjScratch(h.heap(), 1), 1);
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(ObjScratchTest, ClearingSetsTheCurrentLevelOnly) {
    TestObjHeap h(StandardBlocks());
    ReserveObjScratch(h.heap(), 1);
    ClearObjScratch(h.heap(), 5);
    EXPECT_EQ(h.values(), (Values{5, 5, 5}));
    ReserveObjScratch(h.heap(), 2);
    EXPECT_EQ(h.stackCount(), 3u);
    ClearObjScratch(h.heap(), 8);
    EXPECT_EQ(h.values(), (Values{8, 8, 8}));
    ReleaseObjScratch(h.heap(), 2);
    EXPECT_EQ(h.values(), (Values{5, 5, 5}));

    // A zero goes only into stacks that reach the level: none are made for it.
    ClearObjScratch(h.heap(), 0);
    h.setValue(1, 4);
    ReserveObjScratch(h.heap(), 2);
    EXPECT_EQ(h.stackCount(), 1u);
    ClearObjScratch(h.heap(), 0);
    EXPECT_EQ(h.stackCount(), 1u);
    EXPECT_EQ(h.values(), (Values{0, 0, 0}));
    EXPECT_EQ(h.stackCount(), 3u);  // reading a value at level 1 makes the stack
    ReleaseObjScratch(h.heap(), 2);
    EXPECT_EQ(h.values(), (Values{0, 4, 0}));
    ReleaseObjScratch(h.heap(), 1);
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(ObjScratchTest, FreeingAnObjectsScratchDropsItsStack) {
    TestObjHeap h(StandardBlocks());
    ReserveObjScratch(h.heap(), 1);
    ClearObjScratch(h.heap(), 3);
    ReserveObjScratch(h.heap(), 2);
    EXPECT_EQ(h.stackCount(), 3u);
    FreeObjScratchOf(h.heap(), h.objects()[1]);
    EXPECT_EQ(h.stackCount(), 2u);
    EXPECT_EQ(h.field(1), 0u);
    EXPECT_EQ(ZeroObjScratch(h.heap(), h.objects()[0]), 0);
    EXPECT_EQ(h.values(), (Values{0, 0, 0}));
    ReleaseObjScratch(h.heap(), 2);
    EXPECT_EQ(h.values(), (Values{3, 0, 3}));
    FreeObjScratchOf(h.heap(), h.objects()[0]);  // one level: the field itself
    EXPECT_EQ(h.field(0), 0u);
    ReleaseObjScratch(h.heap(), 1);
}

TEST_F(ObjScratchTest, InitInstallsOneLevelOfReason16) {
    TestObjHeap h(StandardBlocks());
    InitObjScratch(h.heap());
    EXPECT_EQ(ObjScratchReason(h.heap()), kInitScratchReason);
    EXPECT_EQ(h.values(), (Values{7, 0, 9}));  // fields are kept as they are
    EXPECT_EQ(ReleaseObjScratch(h.heap(), kInitScratchReason), 1);
    EXPECT_EQ(h.header()->scratch, nullptr);
}

TEST_F(ObjScratchTest, ScratchFromOffsetFollowsTheLowByteOfTheFlagsWord) {
    struct Case {
        uint32_t flagsWord;
        bool set;
        bool inverted;
    } const cases[] = {
        {0x10, true, false},   {0x20, true, true},    {0x30, true, false},
        {0x00, false, false},  {0x1000, false, false}, {0x2000, false, false},
        {0xFFFF0020, true, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.flagsWord);
        TestObjHeap h(StandardBlocks(), c.flagsWord);
        ReserveObjScratch(h.heap(), 1);
        int32_t const offset = h.objects()[2];
        SetObjScratchFromOffset(h.heap(), offset);
        uint32_t const expected = !c.set ? 0 : c.inverted ? ~uint32_t(offset) & ~1u : uint32_t(offset);
        EXPECT_EQ(h.value(2), expected);
        ReleaseObjScratch(h.heap(), 1);
    }
}

TEST_F(ObjScratchTest, ReservationMisuseIsReportedAndChangesNothing) {
    TestObjHeap h(StandardBlocks());
    EXPECT_EQ(ReleaseObjScratch(h.heap(), 3), 0);
    EXPECT_TRUE(m_reports.contains("Releasing an unreserved scratch field"));
    ClearObjScratch(h.heap(), 1);
    EXPECT_TRUE(m_reports.contains("Clearing scratch fields while not reserved!"));
    EXPECT_EQ((Values{h.field(0), h.field(1), h.field(2)}), (Values{7, 0, 9}));

    ReserveObjScratch(h.heap(), 3);
    ReserveObjScratch(h.heap(), 5);
    ReserveObjScratch(h.heap(), 5);
    m_reports.clear();
    EXPECT_EQ(ReleaseObjScratch(h.heap(), 3), 0);
    EXPECT_EQ(m_reports.count(kDWarn), 1u);
    EXPECT_EQ(m_reports.last().text, "Releasing a scratch field reserved for something else");
    // The reservation of 5 still counts two users.
    EXPECT_EQ(ObjScratchReason(h.heap()), 5);
    EXPECT_EQ(ReleaseObjScratch(h.heap(), 5), 0);
    EXPECT_EQ(ReleaseObjScratch(h.heap(), 5), 1);
    EXPECT_EQ(ReleaseObjScratch(h.heap(), 3), 1);
}

TEST_F(ObjScratchTest, AnUnknownReasonIsReportedAndStillReserved) {
    TestObjHeap h(StandardBlocks());
    EXPECT_EQ(ReserveObjScratch(h.heap(), 24), 1);
    EXPECT_EQ(m_reports.last().text, "Reserving scratch for unknown reason");
    EXPECT_EQ(m_reports.last().level, kDWarn);
    EXPECT_EQ(ObjScratchReason(h.heap()), 24);
    EXPECT_EQ(ReleaseObjScratch(h.heap(), 24), 1);
}

// Walks over a corrupt heap end at the fault, with a report, and never ask
// for more than the heap holds.
TEST_F(ObjScratchTest, ACorruptHeapStopsEveryWalk) {
    struct Case {
        char const* name;
        std::vector<TestBlock> blocks;
        int32_t endSlack;
        size_t objectsReached;  // of the objects before the fault
    } const cases[] = {
        {"an object of size 0", {Object(16, 7), BadBlock(0, 8), Object(8, 9)}, 0, 1},
        {"a free block of size 0", {Object(16, 7), BadBlock(0, 8, true), Object(8, 9)}, 0, 1},
        {"an object smaller than its two words", {Object(16, 7), BadBlock(4, 8), Object(8, 9)}, 0, 1},
        {"an object past the end", {Object(16, 7), Object(8, 5), Object(32, 9)}, -16, 2},
        {"an end past the block", {Object(16, 7), Object(8, 9)}, 4096, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        TestObjHeap h(c.blocks, 0, c.endSlack);
        m_reports.clear();
        EXPECT_EQ(ReserveObjScratch(h.heap(), 1), 1);
        EXPECT_EQ(m_reports.count(), 1u);
        EXPECT_EQ(m_reports.last().text, "corrupt object heap");
        EXPECT_EQ(m_reports.last().level, kDWarn);
        // The first level cleared only the objects before the fault.
        for (size_t i = 0; i < h.objects().size(); ++i)
            EXPECT_EQ(h.field(i) == 0, i < c.objectsReached) << i;
        ClearObjScratch(h.heap(), 1);
        EXPECT_EQ(ReserveObjScratch(h.heap(), 2), 1);
        EXPECT_EQ(h.stackCount(), c.objectsReached);
        EXPECT_EQ(ReleaseObjScratch(h.heap(), 2), 1);
        EXPECT_EQ(h.stackCount(), 0u);
        EXPECT_EQ(ReleaseObjScratch(h.heap(), 1), 1);
        EXPECT_EQ(m_reports.count(kDAbort), 0u);
    }
}

TEST_F(ObjScratchTest, LinkReferencesOfAHeapAreNothingHere) {
    TestObjHeap h(StandardBlocks());
    EXPECT_EQ(oAddExtLinkRefs(h.heap(), 1), 0);
    EXPECT_EQ((Values{h.field(0), h.field(1), h.field(2)}), (Values{7, 0, 9}));
}

}  // namespace ZB_FILE_LOCAL
