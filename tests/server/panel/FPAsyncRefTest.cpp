/*
 * Checks how asynchronous front-panel references report back to whatever waits on them. For a
 * dialog, Finish writes the answer through the waiter's parameter block, clears its pending field,
 * releases the posted record and fires an occurrence, which the tests see as a rise in an atomic
 * counter. Other fixtures cover an element put back on its run queue, a list that owns references
 * and hands out ids, and two partner references that delete each other. The counter and the
 * recording vectors are file-wide, so they are reset before each use.
 */
#include "server/panel/FPAsyncRef.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "exec/sched/RunQueue.h"
#include "exec/sync/PostedProc.h"
#include "execsupp/fileio/FileDialogs.h"
#include "manager/threads/OccurrenceManager.h"
#include "server/panel/FPAsyncRefList.h"
#include "server/panel/PanelHooks.h"
#include "support/ProcessZone.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

// Polled by Woken(), so the wake-up need not have arrived by the time Finish returns.
std::atomic<int32_t> gWoken{0};
void CountWake(uintptr_t) {
    ++gWoken;
}
// Gives the posted record a non-null procedure. A record whose procedure is null counts as stale,
// which one test brings about on purpose.
int32_t NoProc(ExecPostedProcPB*) {
    return 0;
}

// A dialog waiter: its block, posted record and the occurrence it sleeps on.
class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        gWoken = 0;
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ASSERT_EQ(InitOccurrences(), mgNoErr);
        m_occurrence = AllocOccur();
        m_watch = AllocThreadSafeOccurHdlr(m_occurrence, CountWake, 0);
        // Armed before a reference can finish, so that the wake-up fired by Finish is counted.
        ASSERT_EQ(OnOccurrence(m_watch, 1), mgNoErr);
        m_block.header.occurrence = m_occurrence;
        m_block.pending = 1;
        // Finish stores the answer through this pointer, so m_result shows whether it wrote
        // anything.
        m_block.result = &m_result;
        m_known.header.occurrence = m_occurrence;
        m_known.pending = 1;
        // No test answers with -7, so a later 3 must have come from Finish.
        m_known.button = -7;
        m_record = AcquirePB(&m_block.header, NoProc, m_occurrence, nullptr);
        ASSERT_NE(m_record, nullptr);
    }
    void TearDown() override {
        // The handler refers to the occurrence and goes first; the occurrence goes before its
        // manager is shut down.
        DeallocOccurHdlr(m_watch);
        DeallocOccur(m_occurrence);
        EndOccurrences();
    }
    bool Woken() { return WaitFor([] { return gWoken.load() > 0; }, std::chrono::seconds(5)); }

    Occurrence m_occurrence = 0;
    OccHandler m_watch = 0;
    FPAlertPB m_block{};
    FPKnownNBDialogPB m_known{};
    // Neither 0 nor 1, so an untouched byte can be told from both stored Booleans.
    uint8_t m_result = 0xAA;
    // Finish releases this record unless the reference was cancelled; after a cancel the test
    // still holds it and must release it.
    ExecPostedProcRec* m_record = nullptr;
};

TEST_F(DialogTest, AnswersStoreBooleansAndWake) {
    struct Case {
        int32_t answer;
        // A nonzero answer is stored as 1, so answer 5 leaves 1 in the byte, not 5.
        uint8_t stored;
    } const cases[] = {{0, 0}, {1, 1}, {5, 1}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.answer);
        // The first pass uses the record from SetUp. Later passes need a new one because Finish
        // released the last, and the handler is armed again for the next wake-up.
        if (!m_record) {
            m_record = AcquirePB(&m_block.header, NoProc, m_occurrence, nullptr);
            ASSERT_EQ(OnOccurrence(m_watch, 1), mgNoErr);
        }
        // Reset in each pass, or the wake-up of the previous case would satisfy Woken().
        gWoken = 0;
        m_result = 0xAA;
        m_block.pending = 1;
        FPDialogAsyncRef ref(m_record, true);
        ref.answer = c.answer;
        ref.Finish();
        m_record = nullptr;
        EXPECT_EQ(m_result, c.stored);
        EXPECT_EQ(m_block.pending, 0u);
        EXPECT_TRUE(Woken());
    }
}

TEST_F(DialogTest, NoAnswerWakesWithoutAResult) {
    // The answer keeps its initial value, which Finish takes as no answer: the waiter is released
    // but the result byte is left alone.
    FPDialogAsyncRef ref(m_record, true);
    ref.Finish();
    EXPECT_EQ(m_result, 0xAA);
    EXPECT_EQ(m_block.pending, 0u);
    EXPECT_TRUE(Woken());
}

TEST_F(DialogTest, CancelledWritesAndReleasesNothing) {
    FPDialogAsyncRef ref(m_record, true);
    ref.answer = 1;
    // Cancelling turns the later Finish into a no-op, even with an answer set: no result, no
    // wake-up, and the record stays acquired.
    ref.UserCancel();
    EXPECT_TRUE(ref.IsCancelled());
    ref.Finish();
    EXPECT_EQ(m_result, 0xAA);
    EXPECT_EQ(m_block.pending, 1u);
    EXPECT_EQ(m_record->block, &m_block.header);  // still held
    ExecPostedProcRec::ReleasePB(m_record);
    EXPECT_EQ(gWoken.load(), 0);
}

TEST_F(DialogTest, AnInvalidBlockIsOnlyReleased) {
    m_record->proc = nullptr;  // stale: no procedure
    FPDialogAsyncRef ref(m_record, true);
    ref.answer = 1;
    ref.Finish();
    EXPECT_EQ(m_result, 0xAA);
    EXPECT_EQ(m_block.pending, 1u);
    EXPECT_EQ(gWoken.load(), 0);
}

TEST_F(DialogTest, AOneButtonDialogHasNoResult) {
    // With false the answer is dropped although the block has a result pointer; the waiter is
    // still woken.
    FPDialogAsyncRef ref(m_record, false);
    ref.answer = 1;
    ref.Finish();
    EXPECT_EQ(m_result, 0xAA);
    EXPECT_EQ(m_block.pending, 0u);
    EXPECT_TRUE(Woken());
}

TEST_F(DialogTest, KnownButtonDialogStoresTheNumber) {
    // SetUp acquired the record for m_block, so it is given back before one is taken for m_known.
    ExecPostedProcRec::ReleasePB(m_record);
    m_record = AcquirePB(&m_known.header, NoProc, m_occurrence, nullptr);
    FPKnownNBDialogAsyncRef ref(m_record);
    ref.answer = 3;
    ref.Finish();
    EXPECT_EQ(m_known.button, 3);
    EXPECT_EQ(m_known.pending, 0u);
    EXPECT_EQ(m_result, 0xAA);
    EXPECT_TRUE(Woken());
    m_known.pending = 1;
    m_record = AcquirePB(&m_known.header, NoProc, m_occurrence, nullptr);
    // This reference gets no answer, so the button keeps the 3 from the first one while pending is
    // still cleared.
    FPKnownNBDialogAsyncRef none(m_record);
    none.Finish();
    EXPECT_EQ(m_known.button, 3);
    EXPECT_EQ(m_known.pending, 0u);
}

// An element on a run queue of its own.
class SubVITest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ASSERT_EQ(InitPrEQ(&m_rq, 0), mgNoErr);
        // Finish is given no queue; the element leads to it through its owner and that context's
        // runQueue.
        m_context.runQueue = &m_rq;
        m_element.owner = &m_context;
    }
    void TearDown() override {
        // A test may end with the element still queued, so it is taken out before the queue is
        // disposed.
        RemExecQ(&m_rq, &m_element);
        DisposePrEQ(&m_rq);
    }
    int32_t Queued() const { return m_rq.runQ->count; }

    PrEQ m_rq;
    ExecContext m_context{};
    QElement m_element{};
};

TEST_F(SubVITest, WaitsForThePanelAndFinishRequeues) {
    FPSubVIAsyncRef ref(&m_element);
    EXPECT_EQ(m_element.state, kQElementWaitsForRemotePanel);
    ref.UserCancel();
    // Unlike a cancelled dialog, a cancelled reference still requeues, so the waiting element gets
    // back on its run queue.
    ref.Finish();  // even when cancelled
    EXPECT_EQ(Queued(), 1);
}

TEST_F(SubVITest, NeedResetByWaitState) {
    struct Case {
        uint8_t state, abort;
        int32_t reset;
        uint8_t after;
    } const cases[] = {{2, 1, 1, 1}, {9, 1, 1, 1}, {1, 1, 0, 1}, {3, 1, 0, 3}, {9, 0, 0, 9}};
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.state) << "/" << int(c.abort));
        FPSubVIAsyncRef ref(&m_element);
        // Set after the reference is built, because its constructor writes the element's state
        // itself.
        m_element.state = c.state;
        m_element.abort = c.abort;
        EXPECT_EQ(ref.NeedReset(), c.reset);
        EXPECT_EQ(m_element.state, c.after);
        EXPECT_EQ(Queued(), c.reset);
        // Empties the queue so that the next case counts from zero.
        RemExecQ(&m_rq, &m_element);
    }
    FPSubVIAsyncRef none(nullptr);
    EXPECT_EQ(none.NeedReset(), 0);
}

// Records the order in which references finish.
std::vector<int> gFinished;
class Tagged final : public FPAsyncRef {
public:
    // The VI set here is what FinishAll selects by; the tag identifies the reference in gFinished
    // after it has been deleted.
    Tagged(int tag, VirtualInstrument* vi) : FPAsyncRef(nullptr), m_tag(tag) { SetVI(vi); }
    void Finish() override { gFinished.push_back(m_tag); }

private:
    int m_tag;
};

class FPAsyncRefListTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EnsureStartUpThread(), mgNoErr); }
};

// Made-up addresses that serve as identities to compare, not as objects.
VirtualInstrument* const kVI1 = reinterpret_cast<VirtualInstrument*>(0x10);
VirtualInstrument* const kVI2 = reinterpret_cast<VirtualInstrument*>(0x20);

TEST_F(FPAsyncRefListTest, FinishAllOfAVIKeepsTheOthersInOrder) {
    gFinished.clear();
    FPAsyncRefList list;
    Tagged* refs[5];
    VirtualInstrument* const vis[5] = {kVI1, kVI2, kVI1, kVI2, kVI2};
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(list.Add(refs[i] = new Tagged(i, vis[i])), 0u);
    // Matches finish from the back: tags 0 and 2 belong to kVI1, so the record reads 2, 0 and tags
    // 1, 3, 4 keep their order. A null VI then finishes the rest as 4, 3, 1.
    EXPECT_EQ(list.FinishAll(kVI1), 0);
    EXPECT_EQ(gFinished, (std::vector<int>{2, 0}));
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Nth(0), refs[1]);
    EXPECT_EQ(list.Nth(1), refs[3]);
    EXPECT_EQ(list.Nth(2), refs[4]);
    EXPECT_EQ(list.FinishAll(nullptr), 0);
    EXPECT_EQ(gFinished, (std::vector<int>{2, 0, 4, 3, 1}));
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(FPAsyncRefListTest, AnIdTheListDoesNotHoldChangesNothing) {
    gFinished.clear();
    FPAsyncRefList list;
    FPAsyncRefList other;
    auto* mine = new Tagged(1, kVI1);
    auto* theirs = new Tagged(2, kVI1);
    uint32_t const id = list.Add(mine);
    uint32_t const otherId = other.Add(theirs);
    ASSERT_NE(id, 0u);
    EXPECT_NE(id, otherId);
    EXPECT_EQ(list.IdOf(mine), id);
    // Covers zero, extreme values, a neighbour, a single flipped bit and an id issued by another
    // list. Take must return null for each and leave both lists as they were.
    uint32_t const forged[] = {0, 1, 0xFFFFFFFF, id + 1, id ^ 0x100000, otherId};
    for (uint32_t f : forged)
        EXPECT_EQ(list.Take(f), nullptr) << f;
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(other.Count(), 1);
    // Take passes ownership to the caller without finishing the reference, which is why the test
    // deletes it and gFinished stays empty.
    FPAsyncRef* const taken = list.Take(id);
    EXPECT_EQ(taken, mine);
    delete taken;
    EXPECT_EQ(list.Take(id), nullptr);  // stale
    auto* next = new Tagged(3, kVI1);
    // A reference added after the removal gets a different id, so the stale one cannot reach the
    // newcomer.
    uint32_t const reused = list.Add(next);
    EXPECT_NE(reused, id);
    EXPECT_EQ(list.Take(id), nullptr);
    EXPECT_TRUE(gFinished.empty());
    EXPECT_EQ(list.FinishAll(nullptr), 0);
    EXPECT_EQ(other.FinishAll(nullptr), 0);
}

TEST_F(FPAsyncRefListTest, MenuCompletionUnlessCancelled) {
    // Static because a lambda without captures, as a plain function pointer needs, cannot reach an
    // ordinary local.
    static int calls;
    calls = 0;
    int word = 0;
    // Adds one only if the pointer passed leads to a zero, so the count also checks that &word
    // arrived.
    FPRTMenuAsyncRef ref(&word, [](FPRTMenuAsyncRef*, void* w) { calls += *static_cast<int*>(w) == 0; });
    ref.Finish();
    EXPECT_EQ(calls, 1);
    ref.UserCancel();
    ref.Finish();
    EXPECT_EQ(calls, 1);
    FPRTMenuAsyncRef bare(nullptr, nullptr);
    // With no completion set, Finish must return without calling through the null pointer.
    bare.Finish();
}

// The remote-debugging pair: the owner's pending list is recorded.
std::vector<AsyncRef*> gUnlinked;

class PartnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        gUnlinked.clear();
        // Kept so that TearDown can put the earlier hook back for other tests.
        m_saved = GetPanelHooks().asyncRefListRemove.load();
        GetPanelHooks().asyncRefListRemove.store([](AppRefCore*, AsyncRef* r) { gUnlinked.push_back(r); });
    }
    void TearDown() override { GetPanelHooks().asyncRefListRemove.store(m_saved); }
    // Builds the front-panel partner for rd and gives it to m_list, which owns it until it is
    // removed.
    FPRDGetVIAsyncRef* Pair(RDGetVIAsyncRef* rd) {
        FPRDGetVIAsyncRef* fp = nullptr;
        EXPECT_EQ(CreateFPRDGetVIPartner(rd, nullptr, &m_list, kVI1, &fp), mgNoErr);
        EXPECT_NE(m_list.Add(fp), 0u);
        return fp;
    }

    FPAsyncRefList m_list;
    decltype(GetPanelHooks().asyncRefListRemove.load()) m_saved = nullptr;
};

TEST_F(PartnerTest, DeletedFromTheFrontPanelSide) {
    auto* rd = new RDGetVIAsyncRef(nullptr);
    FPRDGetVIAsyncRef* const fp = Pair(rd);
    EXPECT_EQ(fp->GetVI(), kVI1);
    EXPECT_EQ(fp->Partner(), rd);
    EXPECT_EQ(rd->Partner(), fp);
    // Taken out first, since the list would otherwise keep a pointer to the deleted reference.
    ASSERT_TRUE(m_list.Remove(fp));
    delete fp;  // deletes rd once (ASan)
    EXPECT_EQ(gUnlinked, (std::vector<AsyncRef*>{rd}));
}

TEST_F(PartnerTest, DeletedFromTheDebuggingSide) {
    auto* rd = new RDGetVIAsyncRef(nullptr);
    Pair(rd);
    delete rd;  // takes its partner out of the list and deletes it once
    EXPECT_EQ(m_list.Count(), 0);
}

TEST_F(PartnerTest, FlushFinishesThePartnerWithAnEmptyAnswer) {
    static int completions;
    completions = 0;
    auto* rd = new RDGetVIAsyncRef(nullptr);
    // Counts a call only when the error is zero and both name and data are null, which is the
    // empty answer.
    rd->SetCompletion([](void*, int err, unsigned char* name, void* data) { completions += !err && !name && !data; },
                      nullptr);
    Pair(rd);
    EXPECT_EQ(m_list.FinishAll(nullptr), 0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(m_list.Count(), 0);
    // finished (unlinked) and then deleted with its partner
    EXPECT_EQ(gUnlinked, (std::vector<AsyncRef*>{rd, rd}));
}

TEST_F(PartnerTest, CancelReachesTheDebuggingSide) {
    static int completions;
    completions = 0;
    auto* rd = new RDGetVIAsyncRef(nullptr);
    rd->SetCompletion([](void*, int, unsigned char*, void*) { ++completions; }, nullptr);
    FPRDGetVIAsyncRef* const fp = Pair(rd);
    // Cancelling takes fp out of the list and unlinks rd but deletes neither, so both can still be
    // used below. Deleting fp at the end also deletes rd.
    fp->UserCancel();
    EXPECT_EQ(m_list.Count(), 0);
    EXPECT_EQ(gUnlinked, (std::vector<AsyncRef*>{rd}));
    fp->Finish();
    EXPECT_EQ(completions, 0);
    EXPECT_STREQ(rd->GetClassString(), "RDGetVIAsyncRef");
    delete fp;
}

}  // namespace ZB_FILE_LOCAL
