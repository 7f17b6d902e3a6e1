// Obtaining and releasing queues and notifiers by name and refnum: named
// units shared within a context, type and context checks, forced release,
// and the factories' absence.
#include <gtest/gtest.h>

#include "exec/sync/SyncTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace sync_test;

// Two application contexts, told apart by the VI a data space belongs to.
int gContextA, gContextB;
// Only the addresses of these variables count. They are cast to the pointer types and compared,
// and nothing here reads through them.
int gVIA, gVIB;

// Maps each test VI to its context and gives null for any other, the header without a VI included.
ZBContext* ContextOfTestVI(VirtualInstrument const* vi) {
    if (vi == reinterpret_cast<VirtualInstrument const*>(&gVIA))
        return reinterpret_cast<ZBContext*>(&gContextA);
    if (vi == reinterpret_cast<VirtualInstrument const*>(&gVIB))
        return reinterpret_cast<ZBContext*>(&gContextB);
    return nullptr;
}

// Gives the factory tests two data space headers, m_a and m_b, whose VIs lead to different
// contexts through the replaced viContext service. Tests that pass a null header instead do
// without a context.
class MechFactoryTest : public SyncTest {
protected:
    void SetUp() override {
        SyncTest::SetUp();
        // The whole service table is copied before one entry is replaced, so that TearDown can put
        // it back in one assignment.
        m_saved = GetExecVIServices();
        GetExecVIServices().viContext = ContextOfTestVI;
        m_a.h.vi = &gVIA;
        m_b.h.vi = &gVIB;
    }
    void TearDown() override {
        GetExecVIServices() = m_saved;
        SyncTest::TearDown();
    }
    // An empty name becomes a null handle, which asks for an unnamed queue. The created flag goes
    // to a local when the caller does not want it, and the name handle is freed here whatever the
    // outcome.
    MgErr ObtainQueue(DSHeader* ds, std::string const& name, int32_t index, int32_t create, MagicCookie_t* refnum,
                      uint8_t* created = nullptr) {
        LStrHandle h = name.empty() ? nullptr : Name(name);
        uint8_t c = 0;
        MgErr const err = QueueObtain(ds, &h, m_map.get(), index, create, created ? created : &c, refnum, -1);
        Free(&h);
        return err;
    }

    ExecVIServices m_saved;
    TestHeader m_a, m_b;
};

TEST_F(MechFactoryTest, ANamedQueueIsSharedAndAnUnnamedOneIsNot) {
    MagicCookie_t first = 0, second = 0;
    uint8_t created = 0;
    ASSERT_EQ(ObtainQueue(&m_a.h, "jobs", kInt, 1, &first, &created), mgNoErr);
    EXPECT_EQ(created, 1);
    ASSERT_EQ(ObtainQueue(&m_a.h, "jobs", kInt, 1, &second, &created), mgNoErr);
    EXPECT_EQ(created, 0);
    // Each obtain hands out its own refnum, even for the same queue. That the element sent through
    // first arrives through second shows that there is one queue behind both.
    EXPECT_NE(first, second);
    ASSERT_EQ(Enqueue(first, 5), kMechNoWait);
    EXPECT_EQ(DequeueNow(second), 5);

    MagicCookie_t u1 = 0, u2 = 0;
    ASSERT_EQ(ObtainQueue(&m_a.h, "", kInt, 1, &u1), mgNoErr);
    ASSERT_EQ(ObtainQueue(&m_a.h, "", kInt, 1, &u2), mgNoErr);
    ASSERT_EQ(Enqueue(u1, 9), kMechNoWait);
    // DequeueNow gives -1 when there is nothing to take, so u2 does not see the 9 that went into
    // u1.
    EXPECT_EQ(DequeueNow(u2), -1);
    EXPECT_EQ(DequeueNow(u1), 9);

    // Releasing one refnum of the named queue keeps it and its elements.
    ASSERT_EQ(Enqueue(first, 6), kMechNoWait);
    ASSERT_EQ(QueueRelease1(&m_a.h, first, 0, nullptr, m_map.get(), -1, nullptr), mgNoErr);
    EXPECT_EQ(DequeueNow(second), 6);
    // The refnum died with its first release, although the queue lives on through second.
    EXPECT_EQ(QueueRelease1(&m_a.h, first, 0, nullptr, m_map.get(), -1, nullptr), mgArgErr);
}

TEST_F(MechFactoryTest, ARefnumJustUsedIsRefusedOnceReleased) {
    MagicCookie_t first = 0, second = 0;
    ASSERT_EQ(ObtainQueue(&m_a.h, "jobs", kInt, 1, &first), mgNoErr);
    ASSERT_EQ(ObtainQueue(&m_a.h, "jobs", kInt, 1, &second), mgNoErr);
    // The same refnum twice in a row, then released while the queue stays.
    ASSERT_EQ(Enqueue(first, 1), kMechNoWait);
    ASSERT_EQ(Enqueue(first, 2), kMechNoWait);
    ASSERT_EQ(QueueRelease1(&m_a.h, first, 0, nullptr, m_map.get(), -1, nullptr), mgNoErr);
    EXPECT_EQ(Enqueue(first, 3), mgArgErr);
    EXPECT_EQ(QueueStatus(&m_a.h, first, nullptr, nullptr, nullptr, nullptr, nullptr, m_map.get(), -1, nullptr, 0),
              mgArgErr);
    // The refused enqueue of 3 left no trace: only 1 and 2 come out, in order.
    EXPECT_EQ(DequeueNow(second), 1);
    EXPECT_EQ(DequeueNow(second), 2);
    // The queue gone with its last refnum, the one used last is refused too.
    ASSERT_EQ(Enqueue(second, 4), kMechNoWait);
    ASSERT_EQ(QueueRelease1(&m_a.h, second, 0, nullptr, m_map.get(), -1, nullptr), mgNoErr);
    EXPECT_EQ(Enqueue(second, 5), mgArgErr);
    // A new queue under the old name starts empty.
    MagicCookie_t fresh = 0;
    ASSERT_EQ(ObtainQueue(&m_a.h, "jobs", kInt, 1, &fresh), mgNoErr);
    // The 4 that was still queued went with the old queue and does not turn up in the new one.
    EXPECT_EQ(DequeueNow(fresh), -1);
}

// One obtain that meets an existing integer queue named jobs in context A, with the error it
// should give.
struct ObtainCase {
    char const* name;
    int32_t index;
    int32_t create;
    bool otherContext;
    MgErr expected;
};

class ObtainErrors : public MechFactoryTest, public testing::WithParamInterface<ObtainCase> {};

TEST_P(ObtainErrors, TheLookUpOfAnExistingNameChecks) {
    // refnum starts at a value other than 0, so the check below proves that a failed obtain clears
    // it.
    MagicCookie_t existing = 0, refnum = 0x123;
    ASSERT_EQ(ObtainQueue(&m_a.h, "jobs", kInt, 1, &existing), mgNoErr);
    ObtainCase const& c = GetParam();
    // The cases that expect kMechNoSuchName ask for a name that nobody made, the others for the
    // existing one.
    std::string const name = c.expected == kMechNoSuchName ? "other" : "jobs";
    EXPECT_EQ(ObtainQueue(c.otherContext ? &m_b.h : &m_a.h, name, c.index, c.create, &refnum), c.expected);
    if (c.expected) {
        EXPECT_EQ(refnum, 0u);
    }
}

// With a create flag of 2 the missing name is not created: only 1 creates. In the last case the
// name exists in context A alone, so context B gets a queue of its own.
INSTANTIATE_TEST_SUITE_P(Queue, ObtainErrors,
                         testing::Values(ObtainCase{"AnotherElementType", kText, 1, false, kMechTypeMismatch},
                                         ObtainCase{"MissingWithoutCreate", kInt, 0, false, kMechNoSuchName},
                                         ObtainCase{"CreateFlagOtherThanOne", kInt, 2, false, kMechNoSuchName},
                                         ObtainCase{"TheSameNameInAnotherContext", kInt, 1, true, mgNoErr}),
                         [](testing::TestParamInfo<ObtainCase> const& info) { return info.param.name; });

TEST_F(MechFactoryTest, ARefnumUsedFromAnotherContextIsRefused) {
    MagicCookie_t q = 0, n = 0;
    uint8_t created = 0;
    ASSERT_EQ(ObtainQueue(&m_a.h, "jobs", kInt, 1, &q), mgNoErr);
    ASSERT_EQ(NotifierObtain(&m_a.h, nullptr, m_map.get(), kInt, 1, &created, &n), mgNoErr);
    int32_t datum = 1;
    // The waiter has no step and is never run. It only supplies a record, so that the call can
    // fail for no other reason than the context.
    EXPECT_EQ(QueueEnqueue(&m_b.h, q, m_b.Top(), 2, &datum, -1, &NewWaiter("w", 3, nullptr, nullptr).record),
              kQueueCtxtErr);
    EXPECT_EQ(NotifierSend(&m_b.h, n, &datum, m_map.get(), kInt), kNotifierCtxtErr);
    LStrHandle name = Name("old");
    EXPECT_EQ(QueueStatus(&m_b.h, q, &name, nullptr, nullptr, nullptr, nullptr, m_map.get(), -1, nullptr, 0),
              kQueueCtxtErr);
    // The handle went in holding "old" and comes back null, so a caller cannot take the stale text
    // for the queue's name.
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(QueueRelease1(&m_b.h, q, 0, nullptr, m_map.get(), -1, nullptr), kQueueCtxtErr);
    EXPECT_EQ(NotifierRelease1(&m_b.h, n, 0, nullptr, m_map.get(), -1, nullptr), kNotifierCtxtErr);
    // Still there for its own context.
    ASSERT_EQ(QueueStatus(&m_a.h, q, &name, nullptr, nullptr, nullptr, nullptr, m_map.get(), -1, nullptr, 0),
              mgNoErr);
    EXPECT_EQ(Text(name), "jobs");
    Free(&name);
}

TEST_F(MechFactoryTest, AForcedReleaseInvalidatesEveryRefnum) {
    MagicCookie_t r[3] = {};
    for (MagicCookie_t& refnum : r)
        ASSERT_EQ(ObtainQueue(&m_a.h, "jobs", kInt, 1, &refnum), mgNoErr);
    ASSERT_EQ(Enqueue(r[0], 1), kMechNoWait);
    ASSERT_EQ(Enqueue(r[0], 2), kMechNoWait);
    DSHandle left = nullptr;
    // The third argument of 1 forces the release: the queue goes although r[0] and r[2] were not
    // released, and its elements are handed out in left.
    ASSERT_EQ(QueueRelease1(&m_a.h, r[1], 1, &left, m_map.get(), kIntArray, nullptr), mgNoErr);
    // The elements left with the queue.
    EXPECT_EQ(Ints(left), (std::vector<int32_t>{1, 2}));
    TDRArray(1, TDRInt32()).DeflateData(&left, 1);
    for (MagicCookie_t refnum : r)
        EXPECT_EQ(QueueStatus(&m_a.h, refnum, nullptr, nullptr, nullptr, nullptr, nullptr, m_map.get(), -1, nullptr,
                              0),
                  mgArgErr);
    // The name is free again.
    MagicCookie_t fresh = 0;
    // A create flag of 0 only looks the name up, so the error shows that the forced release
    // removed it.
    EXPECT_EQ(ObtainQueue(&m_a.h, "jobs", kInt, 0, &fresh), kMechNoSuchName);
}

TEST_F(MechFactoryTest, ReleasingOneOfTwoRefnumsWakesOnlyItsWaiters) {
    MagicCookie_t one = 0, two = 0;
    ASSERT_EQ(ObtainQueue(nullptr, "jobs", kInt, 1, &one), mgNoErr);
    ASSERT_EQ(ObtainQueue(nullptr, "jobs", kInt, 1, &two), mgNoErr);
    // Both waiters park on the same empty queue, a through refnum one and b through refnum two.
    // That difference decides who is woken by the first release.
    Waiter& a = NewWaiter("a", 3, QueueTimeoutRead,
                          [&](Waiter& w) { return QueueDequeue(nullptr, one, &w.datum, -1, &w.record, w.Element(), 0); });
    Waiter& b = NewWaiter("b", 4, QueueTimeoutRead,
                          [&](Waiter& w) { return QueueDequeue(nullptr, two, &w.datum, -1, &w.record, w.Element(), 0); });
    ASSERT_EQ(Run(a), 0);
    ASSERT_EQ(Run(b), 0);
    // The count belongs to the queue and not to the refnum, so asking through two shows both
    // waiters.
    EXPECT_EQ(Readers(g_QMF, two), 2);
    ASSERT_EQ(QueueRelease1(nullptr, one, 0, nullptr, m_map.get(), -1, nullptr), mgNoErr);
    // The waiter resumes on a thread of its execution system, so the test has to wait for it
    // before it reads the record.
    ASSERT_TRUE(WaitFor([&] { return a.resumed.load() == 1; }));
    EXPECT_EQ(a.record.wakeStatus, 1);
    EXPECT_EQ(a.record.releaseStatus, 1);
    EXPECT_EQ(a.record.refnum, one);
    EXPECT_EQ(Readers(g_QMF, two), 1);
    EXPECT_EQ(b.resumed.load(), 0);
    // The last refnum destroys the queue and wakes everybody.
    ASSERT_EQ(QueueRelease1(nullptr, two, 0, nullptr, m_map.get(), -1, nullptr), mgNoErr);
    ASSERT_TRUE(WaitFor([&] { return b.resumed.load() == 1; }));
    EXPECT_EQ(b.record.wakeStatus, 1);
    EXPECT_TRUE(gLog.Has("b woke 1 with 0 on 4"));
}

TEST_F(MechFactoryTest, WithoutTheFactoriesEveryEntryAnswers42) {
    // Takes the factories away that the other tests find in place. The calls below must answer 42
    // instead of reaching for them.
    UninitQueuesAndNotifiers();
    MagicCookie_t refnum = 0;
    uint8_t created = 0;
    EXPECT_EQ(QueueObtain(nullptr, nullptr, m_map.get(), kInt, 1, &created, &refnum, -1), 42);
    EXPECT_TRUE(m_reports.contains("queuemechfactory not initialized. Why?"));
    EXPECT_EQ(NotifierObtain(nullptr, nullptr, m_map.get(), kInt, 1, &created, &refnum), 42);
    EXPECT_TRUE(m_reports.contains("notifiermechfactory not initialized. Why?"));
    int32_t datum = 0;
    EXPECT_EQ(NotifierSend(nullptr, 5, &datum, m_map.get(), kInt), 42);
    EXPECT_EQ(QueueTimeoutRead(&NewWaiter("w", 3, nullptr, nullptr).record), 42);
    // Brings the factories back before the test ends. The second call succeeds too, but reports
    // that it was not needed.
    ASSERT_EQ(InitQueuesAndNotifiers(), mgNoErr);
    EXPECT_EQ(InitQueuesAndNotifiers(), mgNoErr);
    EXPECT_TRUE(m_reports.contains("initializing twice???"));
}

TEST_F(MechFactoryTest, RefnumZeroAndUnknownRefnumsGiveOne) {
    int32_t datum = 0;
    Waiter& w = NewWaiter("w", 3, nullptr, nullptr);
    // 0 and a number that was never handed out take the same path: each operation refuses them
    // with mgArgErr.
    for (MagicCookie_t refnum : {0u, 0x7654321u}) {
        EXPECT_EQ(QueueEnqueue(nullptr, refnum, w.Element(), 2, &datum, -1, &w.record), mgArgErr);
        EXPECT_EQ(QueueDequeue(nullptr, refnum, &datum, -1, &w.record, w.Element(), 0), mgArgErr);
        EXPECT_EQ(QueueFlush(nullptr, refnum, m_map.get(), -1, nullptr), mgArgErr);
        EXPECT_EQ(NotifierSend(nullptr, refnum, &datum, m_map.get(), kInt), mgArgErr);
        EXPECT_EQ(QueueRelease2(refnum), mgArgErr);
    }
    // Here the refnums are good and another argument is missing: the waiter's record for the
    // enqueue, the place for the sequence stamp for the wait.
    EXPECT_EQ(QueueEnqueue(nullptr, NewQueue(-1), w.Element(), 2, &datum, -1, nullptr), mgArgErr);
    EXPECT_EQ(NotifierWait(nullptr, NewNotifier(), &datum, -1, &w.record, w.Element(), 1, 0, nullptr), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
