// The queue primitives: levels by priority, first in first out within a
// level, filtered taking, removal, the conditional swap of a running
// element, the elements of a data space by index and the flattened listing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "exec/sched/ExecQFlatten.h"
#include "exec/sched/ExecQueue.h"
#include "exec/support/ExecTestSupport.h"
#include "exec/sched/VIEntryRecord.h"
#include "manager/text/StringLStr.h"
#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

// Checks the run queue on a fresh queue of five levels, then the wait queue or lock word of a VI
// entry. Queuing an element derives its level from the priority in its header, taking starts at
// the highest level that has elements, and CondSwapExecQ queues the running element and takes
// another in one call. The queue links the elements themselves, which live in headers on the
// test's stack, so the tests take them all out again before those headers go. All of it runs on
// one thread, so the unprotected calls need no lock.
class ExecQueueTest : public MemoryTest {
protected:
    void SetUp() override {
        MemoryTest::SetUp();
        ASSERT_EQ(NewExecQ(&m_q, 5), mgNoErr);
    }
    void TearDown() override {
        DisposeExecQ(m_q);
        MemoryTest::TearDown();
    }
    // Takes elements until the queue gives null. The result is therefore the order in which they
    // would run, and the queue is empty afterwards.
    std::vector<QElement*> Drain() {
        std::vector<QElement*> out;
        while (QElement* e = DeQUnprotected(m_q))
            out.push_back(e);
        return out;
    }

    ExecQ* m_q = nullptr;
};

TEST_F(ExecQueueTest, LevelCountsOutsideOneToFiveAreRefused) {
    for (int32_t const levels : {0, 6, -1}) {
        // Starts from a pointer that is not null, so the check below proves that a refused call
        // still clears the output.
        ExecQ* q = reinterpret_cast<ExecQ*>(1);
        EXPECT_EQ(NewExecQ(&q, levels), mgArgErr) << levels;
        EXPECT_EQ(q, nullptr);
    }
    // One level is a valid count, so the error here can only come from the failed allocation.
    MemInjectAllocFailures(1);
    ExecQ* q = nullptr;
    EXPECT_EQ(NewExecQ(&q, 1), mFullErr);
    MemInjectAllocFailures(0);
}

TEST_F(ExecQueueTest, HigherLevelsFirstAndEachLevelInOrder) {
    TestHeader low(0), normal(1), high(3), sub(5), sub2(9);
    TestHeader normal2(1);
    for (QElement* e : {low.Top(), normal.Top(), high.Top(), normal2.Top(), sub.Top(), low.Entry(), sub2.Top()})
        EnQUnprotected(m_q, e);
    EXPECT_EQ(ExecQCount(m_q), 7);
    // Five levels are numbered 0 to 4, and a priority above the range is held at the top.
    // Priorities 5 and 9 thus share level 4, where sub stays ahead of sub2 because it arrived
    // first, not because of its priority.
    EXPECT_EQ(sub.Top()->level, 4);
    EXPECT_EQ(sub2.Top()->level, 4);
    EXPECT_EQ(FirstInExecQ(m_q), sub.Top());
    std::vector<QElement*> const expected = {sub.Top(),    sub2.Top(), high.Top(), normal.Top(),
                                             normal2.Top(), low.Top(),  low.Entry()};
    for (QElement* e : expected)
        EXPECT_TRUE(ElementIsLinked(e));
    EXPECT_EQ(Drain(), expected);
    EXPECT_EQ(ExecQCount(m_q), 0);
    EXPECT_EQ(DeQUnprotected(m_q), nullptr);
    // Taking an element must also unlink it, or a later check would believe it still queued.
    for (QElement* e : expected)
        EXPECT_FALSE(ElementIsLinked(e));
}

TEST_F(ExecQueueTest, AOneLevelQueueKeepsArrivalOrder) {
    ExecQ* one = nullptr;
    ASSERT_EQ(NewExecQ(&one, 1), mgNoErr);
    TestHeader a(4), b(0), c(2);
    for (QElement* e : {a.Top(), b.Top(), c.Top()})
        EnQUnprotected(one, e);
    // With a single level each priority is held at 0, so 4, 0 and 2 come out as they went in.
    EXPECT_EQ(a.Top()->level, 0);
    EXPECT_EQ(DeQUnprotected(one), a.Top());
    EXPECT_EQ(DeQUnprotected(one), b.Top());
    EXPECT_EQ(DeQUnprotected(one), c.Top());
    DisposeExecQ(one);
}

TEST_F(ExecQueueTest, AFilterTakesOnlyItsDataSpacesElements) {
    TestHeader other(4, 7), mine(1, 9), mine2(2, 9);
    for (QElement* e : {other.Top(), mine.Top(), mine2.Top()})
        EnQUnprotected(m_q, e);
    // Both elements with key 9 match, and mine2 comes first because its level 2 is above level 1,
    // although it was queued later. The element with key 7 is passed over even though it stands at
    // level 4.
    EXPECT_EQ(DeQFiltered(m_q, 9), mine2.Top());
    EXPECT_EQ(DeQFiltered(m_q, 9), mine.Top());
    EXPECT_EQ(DeQFiltered(m_q, 9), nullptr);
    // A filter of 0 matches any element.
    EXPECT_EQ(DeQFiltered(m_q, 0), other.Top());
    EXPECT_EQ(ExecQCount(m_q), 0);
}

TEST_F(ExecQueueTest, RemovalFindsTheElementInItsLevel) {
    TestHeader a(1), b(1), c(1);
    for (QElement* e : {a.Top(), b.Top(), c.Top()})
        EnQUnprotected(m_q, e);
    // Takes the last element of the level. The second try finds nothing and returns 0 without harm
    // to the list.
    EXPECT_EQ(RemQUnprotected(m_q, c.Top()), 1);
    EXPECT_EQ(RemQUnprotected(m_q, c.Top()), 0);
    EXPECT_EQ(RemQUnprotected(m_q, a.Top()), 1);
    // The first and last elements are gone by now. Queuing one more shows that both ends of the
    // list were mended: with a stale tail, d would be linked behind c and be lost.
    TestHeader d(1);
    EnQUnprotected(m_q, d.Top());
    EXPECT_EQ(Drain(), (std::vector<QElement*>{b.Top(), d.Top()}));
}

TEST_F(ExecQueueTest, BadRemovalsAreReported) {
    TestHeader a(1);
    EnQUnprotected(m_q, a.Top());
    struct Case {
        char const* what;
        ExecQ* q;
        QElement* e;
        char const* report;
    };
    // A zeroed queue has no tag, so it is refused before its lists are touched.
    ExecQ bad{};
    Case const cases[] = {
        {"no element", m_q, nullptr, "NULL or bad QE in RemQUnprotected!"},
        {"no queue", nullptr, a.Top(), "NULL or bad queue in RemQUnprotected!"},
        {"an untagged queue", &bad, a.Top(), "NULL or bad queue in RemQUnprotected!"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        m_reports.clear();
        EXPECT_EQ(RemQUnprotected(c.q, c.e), 0);
        EXPECT_TRUE(m_reports.contains(c.report)) << m_reports.last().text;
    }
    // Removal uses the stored level to choose the list to search, so a level beyond the top must
    // be caught first. The element stays linked meanwhile, and putting level 1 back lets it be
    // removed normally.
    a.Top()->level = 6;
    m_reports.clear();
    EXPECT_EQ(RemQUnprotected(m_q, a.Top()), 0);
    EXPECT_TRUE(m_reports.contains("bad QE priority in RemQUnprotected!"));
    a.Top()->level = 1;
    EXPECT_EQ(RemQUnprotected(m_q, a.Top()), 1);
}

TEST_F(ExecQueueTest, ARunningElementGivesWayToItsLevelOrHigher) {
    TestHeader running(2), lower(1), same(2), higher(3);
    // Without a key, null means that the running element carries on. That holds for an empty queue
    // and for one with only lower elements.
    EXPECT_EQ(CondSwapExecQ(m_q, running.Top(), 0), nullptr);
    EnQUnprotected(m_q, lower.Top());
    EXPECT_EQ(CondSwapExecQ(m_q, running.Top(), 0), nullptr);
    EnQUnprotected(m_q, same.Top());
    EXPECT_EQ(CondSwapExecQ(m_q, running.Top(), 0), same.Top());
    // An element taken to run has its level set back to 0, while the one it replaced gets the
    // level it now waits at.
    EXPECT_EQ(same.Top()->level, 0);
    EXPECT_EQ(running.Top()->level, 2);
    EnQUnprotected(m_q, higher.Top());
    // The element now running has level 0 but priority 2 in its header. It is queued again at
    // level 2, behind the first one and ahead of the lower element, so the swap must use the
    // priority and not the stored level.
    EXPECT_EQ(CondSwapExecQ(m_q, same.Top(), 0), higher.Top());
    EXPECT_EQ(Drain(), (std::vector<QElement*>{running.Top(), same.Top(), lower.Top()}));
}

TEST_F(ExecQueueTest, WithAKeyOnlyAMatchingElementOfAtLeastThePriorityRuns) {
    TestHeader running(2, 5), stranger(4, 6), lowMatch(1, 5), match(2, 5);
    EnQUnprotected(m_q, stranger.Top());
    // With a key, the running element itself is returned when nothing suits, not null as without
    // one. The stranger's priority 4 does not help it, since its key is 6 and not 5.
    EXPECT_EQ(CondSwapExecQ(m_q, running.Top(), 5), running.Top());
    EnQUnprotected(m_q, lowMatch.Top());
    // The key matches now, but priority 1 is below the running 2. The count of 2 shows that the
    // running element was not queued by either attempt.
    EXPECT_EQ(CondSwapExecQ(m_q, running.Top(), 5), running.Top());
    EXPECT_EQ(ExecQCount(m_q), 2);
    EnQUnprotected(m_q, match.Top());
    EXPECT_EQ(CondSwapExecQ(m_q, running.Top(), 5), match.Top());
    EXPECT_EQ(Drain(), (std::vector<QElement*>{stranger.Top(), running.Top(), lowMatch.Top()}));
}

// A subroutine's priority 5 counts as the top level, as when it is queued:
// a waiting level-4 element takes its place, with or without a key.
TEST_F(ExecQueueTest, ASubroutineElementGivesWayToTheTopLevel) {
    for (uint32_t const key : {0u, 7u}) {
        SCOPED_TRACE(key);
        TestHeader running(5, 7), waiting(4, 7);
        EnQUnprotected(m_q, waiting.Top());
        EXPECT_EQ(CondSwapExecQ(m_q, running.Top(), key), waiting.Top());
        // The running priority 5 is held at level 4, equal to the waiting element's, and equal
        // levels swap. Compared as a plain 5 it would outrank 4 and never give way.
        EXPECT_EQ(running.Top()->level, 4);
        EXPECT_EQ(ExecQCount(m_q), 1);
        EXPECT_EQ(Drain(), (std::vector<QElement*>{running.Top()}));
    }
}

TEST_F(ExecQueueTest, ElementsOfADataSpaceByIndex) {
    TestHeader t;
    QElement clones[2] = {};
    t.h.clones = clones;
    t.h.cloneCount = 2;
    // The top element has index 1 and the entry element 2, so the clones start at 3. With two
    // clones the last valid index is 4.
    clones[0].index = 3;
    clones[0].ds = &t.h;
    clones[1].index = 4;
    clones[1].ds = &t.h;
    EXPECT_EQ(QEFromIdx(&t.h, 0), nullptr);
    EXPECT_EQ(QEFromIdx(&t.h, 1), t.Top());
    EXPECT_EQ(QEFromIdx(&t.h, 2), t.Entry());
    EXPECT_EQ(QEFromIdx(&t.h, 3), &clones[0]);
    EXPECT_EQ(QEFromIdx(&t.h, 4), &clones[1]);
    EXPECT_EQ(QEFromIdx(&t.h, 5), nullptr);
    EXPECT_EQ(QEFromIdx(nullptr, 1), nullptr);
    // Indexes out of range, and a null header, give null without a report.
    EXPECT_TRUE(m_reports.all().empty());
    // The element is found by its position, so a wrong stored index is reported but the element is
    // still returned. QElementIsValid is stricter and rejects it.
    clones[1].index = 9;
    EXPECT_EQ(QEFromIdx(&t.h, 4), &clones[1]);
    EXPECT_TRUE(m_reports.contains("wacky qeIndex in QEFromIdx"));
    EXPECT_TRUE(QElementIsValid(&clones[0]));
    EXPECT_FALSE(QElementIsValid(&clones[1]));
    // The copy has the right index and data space but another address. An element is valid only in
    // the place its header holds for it.
    QElement stray = clones[0];
    EXPECT_FALSE(QElementIsValid(&stray));
    t.h.verifier = 0;
    EXPECT_FALSE(QElementIsValid(t.Top()));
}

TEST_F(ExecQueueTest, TheListingIsThreeBigEndianWordsAnElement) {
    TestHeader a(0), b(3);
    // Three words for each element index, with row 0 not belonging to any element. The top
    // element, index 1, reads row 1 and the entry element, index 2, reads row 2. The listing takes
    // the second and third word of a row, so the leading 2 of row 1 does not appear.
    uint32_t highlight[3 * 3] = {0, 0, 0, 2, 0x11, 0x12, 0, 0x21, 0x22};
    b.h.highlightTable = highlight;
    EnQUnprotected(m_q, b.Entry());
    EnQUnprotected(m_q, a.Top());
    EnQUnprotected(m_q, b.Top());
    LStrHandle s = nullptr;
    // The string starts with one byte of its own, which must survive: the listing is appended.
    ASSERT_EQ(LStrFromPtr(&s, 1, "x"), mgNoErr);
    ASSERT_EQ(FlattenExecQ(m_q, s), mgNoErr);
    // The words are the element's index and its two highlight words. Levels are listed from the
    // lowest up, the reverse of the order of taking, so a at level 0 precedes b at level 3. Within
    // a level the arrival order holds. The header of a has no table, so its last two words are 0.
    std::vector<uint8_t> const expected = {'x', 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,       // a
                                           0, 0, 0, 2, 0, 0, 0, 0x21, 0, 0, 0, 0x22,     // b's entry element
                                           0, 0, 0, 1, 0, 0, 0, 0x11, 0, 0, 0, 0x12};    // b's top element
    EXPECT_EQ(std::vector<uint8_t>((*s)->str, (*s)->str + (*s)->cnt), expected);
    EXPECT_EQ(FlattenExecQ(m_q, nullptr), mgArgErr);
    DSDisposeHandle(reinterpret_cast<UHandle>(s));
    Drain();
}

class VIEntryTest : public MemoryTest {};

TEST_F(VIEntryTest, AnEntryHasAWaitQueueOrALockWord) {
    VIEntry entry;
    // Fills the entry with garbage, so the null fields checked below must have been set by the
    // initialisation.
    std::memset(&entry, 0x5A, sizeof entry);
    // The second argument chooses the kind: 0 gives a wait queue of five levels, 1 a lock word
    // that starts at 0. The entry is disposed with the same value, since that tells which of the
    // two to free.
    ASSERT_EQ(InitVIEntry(&entry, 0), mgNoErr);
    EXPECT_EQ(entry.tag, kVIEntryTag);
    EXPECT_NE(entry.dsRights, nullptr);
    ASSERT_NE(entry.waiting.queue, nullptr);
    EXPECT_EQ(entry.waiting.queue->levels, 5);
    EXPECT_EQ(entry.owner, nullptr);
    EXPECT_EQ(entry.element.ds, nullptr);
    DisposeVIEntry(&entry, 0);
    EXPECT_EQ(entry.dsRights, nullptr);
    EXPECT_EQ(entry.waiting.queue, nullptr);

    ASSERT_EQ(InitVIEntry(&entry, 1), mgNoErr);
    ASSERT_NE(entry.waiting.lockWord, nullptr);
    EXPECT_EQ(*entry.waiting.lockWord, 0u);
    DisposeVIEntry(&entry, 1);

    MemInjectAllocFailures(1);
    EXPECT_EQ(InitVIEntry(&entry, 1), mFullErr);
    MemInjectAllocFailures(0);
    // A failed initialisation leaves both pointers null, so there is nothing for the caller to
    // free.
    EXPECT_EQ(entry.dsRights, nullptr);
    EXPECT_EQ(entry.waiting.lockWord, nullptr);
    EXPECT_EQ(InitVIEntry(nullptr, 0), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
