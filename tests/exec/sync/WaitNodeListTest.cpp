// Wait-node lists on their own: who a new element reaches, which records a
// filtered wake-all takes, time-outs of claimed records, and what the list
// still holds when it goes.
#include <gtest/gtest.h>

#include <array>

#include "exec/sync/SyncTestSupport.h"
#include "exec/sync/WaitNodeList.h"

namespace ZB_FILE_LOCAL {

using namespace sync_test;

// Records without an element: a wake fills them in and queues nothing.
struct Record {
    RelaunchData r{};
    // Starts at -1, so a delivered value shows, and so does the old datum that a taker leaves
    // behind in the element.
    int32_t datum = -1;
    // A copy of 1 makes a record that receives a copy of the element; 0 makes one that takes the
    // element itself.
    explicit Record(int32_t copy, MagicCookie_t refnum = 0) {
        EXPECT_EQ(InitRelaunchData(&r, nullptr, &refnum, copy, nullptr, &datum), mgNoErr);
    }
    ~Record() { UninitRelaunchData(&r); }
};

class WaitNodeListTest : public ExecSurroundings {
protected:
    DataServicesScope m_services;
};

TEST_F(WaitNodeListTest, CopiersAheadOfTheFirstTakerGetCopiesAndTheRestStay) {
    WaitNodeList list;
    Record copy1(1), copy2(1), taker(0), behind(0);
    // The order of adding is the order of delivery, so the last record stands behind the first
    // taker and must get nothing.
    for (Record* r : {&copy1, &copy2, &taker, &behind})
        list.Add(&r->r);
    list.Add(&copy1.r);  // parked once only
    EXPECT_EQ(list.Count(), 4);
    int32_t element = 12;
    // The result 1 says that a taker had the element. Delivery stops there: the two copiers and
    // the taker leave the list, so the count falls from 4 to 1.
    EXPECT_EQ(list.DeliverToReaders(TDRInt32(), &element, 77, 0x123), 1);
    for (Record* r : {&copy1, &copy2, &taker}) {
        EXPECT_EQ(r->datum, 12);
        EXPECT_EQ(r->r.claimed, 1);
        EXPECT_EQ(r->r.sequence, 77u);
        EXPECT_EQ(r->r.refnum, 0x123u);
    }
    // The taker swapped: its old datum is left in the element.
    EXPECT_EQ(element, -1);
    EXPECT_EQ(behind.r.claimed, 0);
    EXPECT_EQ(list.Count(), 1);
    // Only copiers parked: the element stays the caller's.
    WaitNodeList copiers;
    Record c(1);
    copiers.Add(&c.r);
    element = 5;
    // The result 0 tells the caller that the element was copied but not taken, so it still has to
    // be kept somewhere.
    EXPECT_EQ(copiers.DeliverToReaders(TDRInt32(), &element, 1, 1), 0);
    EXPECT_EQ(element, 5);
}

TEST_F(WaitNodeListTest, AFilteredWakeAllTakesTheMatchingAndTheClaimed) {
    WaitNodeList list;
    Record one(0, 1), two(0, 2), claimed(0, 2), many(0, 0);
    // Stands for a record that was already woken elsewhere but is still linked in this list.
    claimed.r.claimed = 1;
    // A wait on several whose list names refnum 1.
    UHandle refnums = DSNewHClr(12);
    // The first word is the count, 2, and the refnums 5 and 1 follow, which fills the 12 bytes.
    int32_t const words[3] = {2, 5, 1};
    std::memcpy(*refnums, words, sizeof words);
    many.r.refnumList = refnums;
    for (Record* r : {&one, &two, &claimed, &many})
        list.Add(&r->r);
    // Refnum 1 matches the first record and the second entry of the long wait's list. The claimed
    // record goes although its refnum is 2, and only the unclaimed one with refnum 2 stays.
    list.WakeAll(1, 1, true);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(one.r.claimed, 1);
    EXPECT_EQ(many.r.claimed, 1);
    EXPECT_EQ(many.r.wakeStatus, 1);
    EXPECT_EQ(many.r.releaseStatus, 1);
    // The record had refnum 0 before; the wake writes in which of its refnums ended the wait.
    EXPECT_EQ(many.r.refnum, 1u);
    EXPECT_EQ(two.r.claimed, 0);
    // Taken off the record before the handle is disposed of, so that the record's destructor does
    // not meet it.
    many.r.refnumList = nullptr;
    DSDisposeHandle(refnums);
}

TEST_F(WaitNodeListTest, ATimeOutWakesOnlyAnUnclaimedRecord) {
    WaitNodeList list;
    Record parked(0), taken(0);
    list.Add(&parked.r);
    list.Add(&taken.r);
    taken.r.claimed = 1;
    // The result 0 means that nobody was woken, yet the claimed record is dropped and the count
    // goes from 2 to 1.
    EXPECT_EQ(list.TimeOut(taken.r.occurrence, 3), 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.TimeOut(parked.r.occurrence, 3), 1);
    EXPECT_EQ(parked.r.wakeStatus, 1);
    // The first time-out took the record off the list, so a repeat finds nothing to wake.
    EXPECT_EQ(list.TimeOut(parked.r.occurrence, 3), 0);
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(WaitNodeListTest, TheFirstWriterIsWokenAndClaimedOnesOnTheWayDropped) {
    WaitNodeList list;
    Record claimed(0), first(0), second(0);
    claimed.r.claimed = 1;
    for (Record* r : {&claimed, &first, &second})
        list.Add(&r->r);
    // The claimed record is dropped, the first unclaimed one is woken and the search ends, so 3
    // records become 1. The wake status is 0 here, against 1 after a time-out.
    EXPECT_EQ(list.WakeFirstWriter(9), 1);
    EXPECT_EQ(first.r.claimed, 1);
    EXPECT_EQ(first.r.wakeStatus, 0);
    EXPECT_EQ(second.r.claimed, 0);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(WaitNodeListTest, AListThatGoesWakesWhatItHoldsWithTheReleasedRefnum) {
    Record parked(0);
    {
        // The inner block ends the list while the record lives on, so what the list's destructor
        // wrote can be read afterwards.
        WaitNodeList list;
        list.Add(&parked.r);
        list.SetReleasedRefnum(0x4321);
    }
    EXPECT_EQ(parked.r.claimed, 1);
    EXPECT_EQ(parked.r.wakeStatus, 1);
    EXPECT_EQ(parked.r.refnum, 0x4321u);
}

TEST_F(WaitNodeListTest, InitAndResetSetTheRecordsWords) {
    int32_t destination = 0;
    MagicCookie_t refnum = 0x55;
    RelaunchData r{};
    ASSERT_EQ(InitRelaunchData(&r, nullptr, &refnum, 1, nullptr, &destination), mgNoErr);
    EXPECT_NE(r.occurrence, 0u);
    // Set although no time-out routine was passed in.
    EXPECT_NE(r.handler, 0u);
    EXPECT_NE(r.lock, nullptr);
    EXPECT_EQ(r.refnum, 0x55u);
    EXPECT_EQ(r.copy, 1);
    EXPECT_EQ(r.destination, &destination);
    // Every word that the reset should clear is made non-zero first.
    r.claimed = r.wakeStatus = r.releaseStatus = 1;
    r.sequence = 9;
    ResetRelaunchData(&r, nullptr, 3, 0, nullptr, nullptr);
    EXPECT_EQ((std::array<int32_t, 4>{r.claimed, r.wakeStatus, r.releaseStatus, static_cast<int32_t>(r.sequence)}),
              (std::array<int32_t, 4>{0, 0, 0, 0}));
    // The reset leaves the lock in place; only UninitRelaunchData below takes it away.
    EXPECT_EQ(RelaunchDataMutexAcq(&r), mgNoErr);
    EXPECT_EQ(RelaunchDataMutexRel(&r), mgNoErr);
    ASSERT_EQ(UninitRelaunchData(&r), mgNoErr);
    EXPECT_EQ(r.lock, nullptr);
    EXPECT_EQ(r.refnumList, nullptr);
}

}  // namespace ZB_FILE_LOCAL
