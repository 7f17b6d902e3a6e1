// The single-stepping queue of a data space: elements kept in the order
// they stopped, taken only when they head it, put back at its end, emptied
// onto their run queues and released with the data space.
#include "exec/dataspace/SingleStepQueue.h"

#include <gtest/gtest.h>

#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/RunQueue.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "data/support/DataServicesScope.h"

namespace ZB_FILE_LOCAL {

class SingleStepQueueTest : public testing::Test {
protected:
    void SetUp() override {
        m_ds.reset(DataSpace::CreateDefault(nullptr, nullptr, 8, 0, m_map.get()));
        ASSERT_NE(m_ds, nullptr);
        m_h = m_ds->Header();
        m_h->topElement.ds = m_h;
        m_h->viEntry.element.ds = m_h;
    }

    QElement* First() { return &m_h->topElement; }
    QElement* Second() { return &m_h->viEntry.element; }

    DataServicesScope m_services;
    std::unique_ptr<DSTM> m_map = MapOf({{TDRInt32(), 0}});
    OwnedDataSpace m_ds;
    DSHeader* m_h = nullptr;
};

TEST_F(SingleStepQueueTest, WithoutAStopThereIsNoQueue) {
    EXPECT_EQ(DSSingleStepCount(m_h), -1);
    EXPECT_EQ(DSSingleStepTakeFirst(m_h, First()), -1);
    EXPECT_EQ(DSSingleStepPutBack(m_h, First()), -1);
    DSSingleStepEmptyIntoRunQ(m_h);
    EXPECT_FALSE(ElementIsLinked(First()));
    EXPECT_EQ(DSSingleStepStop(nullptr, First()), mgArgErr);
    EXPECT_EQ(DSSingleStepStop(m_h, nullptr), mgArgErr);
}

// Only the element at the head is taken; one asked for out of turn leaves
// the queue as it was.
TEST_F(SingleStepQueueTest, OnlyTheHeadIsTaken) {
    ASSERT_EQ(DSSingleStepStop(m_h, First()), mgNoErr);
    ASSERT_EQ(DSSingleStepStop(m_h, Second()), mgNoErr);
    EXPECT_EQ(DSSingleStepCount(m_h), 2);
    EXPECT_EQ(DSSingleStepTakeFirst(m_h, Second()), 0);
    EXPECT_EQ(DSSingleStepCount(m_h), 2);
    EXPECT_EQ(DSSingleStepTakeFirst(m_h, First()), 1);
    EXPECT_FALSE(ElementIsLinked(First()));
    EXPECT_EQ(DSSingleStepTakeFirst(m_h, Second()), 1);
    EXPECT_EQ(DSSingleStepCount(m_h), 0);
}

// An element already queued is not linked twice.
TEST_F(SingleStepQueueTest, AQueuedElementIsNotAddedAgain) {
    ASSERT_EQ(DSSingleStepStop(m_h, First()), mgNoErr);
    EXPECT_EQ(DSSingleStepStop(m_h, First()), mgNoErr);
    EXPECT_EQ(DSSingleStepPutBack(m_h, First()), 0);
    EXPECT_EQ(DSSingleStepCount(m_h), 1);
    EXPECT_EQ(DSSingleStepTakeFirst(m_h, First()), 1);
    EXPECT_EQ(DSSingleStepPutBack(m_h, First()), 1);
    EXPECT_EQ(DSSingleStepCount(m_h), 1);
}

// Resume: every element goes to its run queue in the order it stopped.
TEST_F(SingleStepQueueTest, EmptyingMovesEveryElementOntoItsRunQueueInOrder) {
    PrEQ rq;
    ASSERT_EQ(InitPrEQ(&rq, 1), mgNoErr);
    ExecContext owner{};
    owner.runQueue = &rq;
    First()->owner = &owner;
    Second()->owner = &owner;
    ASSERT_EQ(DSSingleStepStop(m_h, Second()), mgNoErr);
    ASSERT_EQ(DSSingleStepStop(m_h, First()), mgNoErr);
    DSSingleStepEmptyIntoRunQ(m_h);
    EXPECT_EQ(DSSingleStepCount(m_h), 0);
    EXPECT_EQ(DeQUnprotected(rq.runQ), Second());
    EXPECT_EQ(DeQUnprotected(rq.runQ), First());
    EXPECT_EQ(DeQUnprotected(rq.runQ), nullptr);
    First()->owner = Second()->owner = nullptr;
    DisposePrEQ(&rq);
}

// Freeing the data space releases the queue with what it still holds.
TEST_F(SingleStepQueueTest, FreeingTheDataSpaceReleasesTheQueue) {
    ASSERT_EQ(DSSingleStepStop(m_h, First()), mgNoErr);
    ASSERT_NE(m_ds->Life().ssQ, nullptr);
    DSDisposeSingleStepQueue(m_ds.get());
    EXPECT_EQ(m_ds->Life().ssQ, nullptr);
    EXPECT_FALSE(ElementIsLinked(First()));
    ASSERT_EQ(DSSingleStepStop(m_h, Second()), mgNoErr);
    m_ds.reset();
}

}  // namespace ZB_FILE_LOCAL
