// The update queue of a data space: one message per burst, records in
// order, the batch and its timer, re-entrant processing and the kinds.
#include <gtest/gtest.h>

#include "panel/fpdata/FPDataFixture.h"
#include "support/CapturedReports.h"

namespace fptest {
namespace {

// Drives the update queue of one data space by hand. The fixture records posted messages and timer
// starts, so a test queues updates, looks at what was posted or batched, and then calls
// ProcessUpdateQueue or FlushDCOUpdateBatch itself. Values written with TransferInt reach PanelInt
// only through that processing. The queue's posted and batched counters decide whether an update
// needs a new message or batch entry, and the tests check that they are back at 0 afterwards.
// Hooks replaced by a test are put back before it ends.
class UpdateQueueTest : public FPDataFixture {
protected:
    std::vector<int32_t> PanelValues() const {
        std::vector<int32_t> v;
        for (int32_t i = 0; i < 3; ++i)
            v.push_back(PanelInt(i));
        return v;
    }
};

TEST_F(UpdateQueueTest, TwoObjectUpdatesBeforeTheUIThreadRunsPostOneMessageAndAreHandledInOrder) {
    TransferInt(0) = 11;
    TransferInt(1) = 22;
    Record(0)->pendingForPanel = Record(1)->pendingForPanel = 1;
    // The first update finds posted at 0 and posts. The second finds it at 1 and only adds its
    // record, so one message covers both.
    ASSERT_EQ(fp::QueueUpdate(H(), 0, 0, fp::kUQDCOUpdate), mgNoErr);
    ASSERT_EQ(fp::QueueUpdate(H(), 1, 0, fp::kUQDCOUpdate), mgNoErr);
    // Take empties the recorder, so the count of 1 at the end belongs to the third update alone.
    std::vector<Post> const posts = m_recorder.Take();
    ASSERT_EQ(posts.size(), 1u);
    // The message carries the data space and the VI as plain integers, the same pair that
    // ProcessUpdateQueue is given below.
    EXPECT_EQ(posts[0].a1, reinterpret_cast<intptr_t>(DS()));
    EXPECT_EQ(posts[0].a2, reinterpret_cast<intptr_t>(VI()));
    EXPECT_EQ(Queue()->posted.load(), 1);
    fp::ProcessUpdateQueue(DS(), VI(), 1);
    EXPECT_EQ(PanelInt(0), 11);
    EXPECT_EQ(PanelInt(1), 22);
    EXPECT_EQ(Record(0)->pendingForPanel, 0);
    EXPECT_EQ(Queue()->posted.load(), 0);
    EXPECT_TRUE(Queue()->records->empty());
    // The next burst posts again.
    ASSERT_EQ(fp::QueueUpdate(H(), 2, 0, fp::kUQDCOUpdate), mgNoErr);
    EXPECT_EQ(m_recorder.Count(), 1u);
}

TEST_F(UpdateQueueTest, DequeueGivesTheOldestRecordAndHowManyThereWere) {
    ASSERT_EQ(fp::QueueUpdate(H(), 4, 0, fp::kUQDCOUpdate), mgNoErr);
    ASSERT_EQ(fp::QueueUpdate(H(), 5, 0, fp::kUQDCOUpdate), mgNoErr);
    void* handle = nullptr;
    // The outputs start at 9, a value none of the checks expect, so one that DequeueUpdate failed
    // to write would be noticed.
    uint32_t a = 9, b = 9;
    int32_t kind = 9, count = 9;
    ASSERT_EQ(fp::DequeueUpdate(H(), &handle, &a, &b, &kind, &count), mgNoErr);
    EXPECT_EQ(handle, DS());
    EXPECT_EQ(a, 4u);
    EXPECT_EQ(kind, fp::kUQDCOUpdate);
    // The count includes the record just handed out: 2 for the first call, 1 for the second.
    EXPECT_EQ(count, 2);
    ASSERT_EQ(fp::DequeueUpdate(H(), &handle, &a, &b, &kind, &count), mgNoErr);
    EXPECT_EQ(a, 5u);
    EXPECT_EQ(count, 1);
    // An empty queue is no error: the call succeeds, and the null handle with a count of 0 tells
    // the caller to stop.
    ASSERT_EQ(fp::DequeueUpdate(H(), &handle, &a, &b, &kind, &count), mgNoErr);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(count, 0);
}

TEST_F(UpdateQueueTest, WithBatchingOneTimerDrainsEveryQueueAndSynchronisationIsPostedAtOnce) {
    SetRate(10);
    TransferInt(0) = 5;
    ASSERT_EQ(fp::QueueUpdate(H(), 0, 0, fp::kUQDCOUpdate), mgNoErr);
    ASSERT_EQ(fp::QueueUpdate(H(), 1, 0, fp::kUQDCOUpdate), mgNoErr);
    EXPECT_EQ(m_recorder.Count(), 0u);
    // The second update joins the entry the first one made, so there is one timer start and one
    // batch entry although two records wait.
    EXPECT_EQ(m_recorder.timerStarts.load(), 1);
    EXPECT_EQ(fp::DCOUpdateBatchCount(), 1);
    EXPECT_EQ(Queue()->batched.load(), 1);
    // A synchronisation is not delayed by the period.
    int32_t synchronized = 0;
    static int32_t* s_synchronized = nullptr;
    // The hook below captures nothing, so it reaches the local variable through a static pointer.
    s_synchronized = &synchronized;
    auto const saved = gFPDataHooks.rtSynchronize.load();
    gFPDataHooks.rtSynchronize.store([](DataSpace*, int32_t element) {
        *s_synchronized = element;
        return true;
    });
    ASSERT_EQ(fp::QueueUpdate(H(), 0, 2, fp::kUQSynchronize), mgNoErr);
    EXPECT_EQ(m_recorder.Count(), 1u);
    // Drops the synchronisation's message, so the records are still queued when the flush runs and
    // the last check counts only posts made by the flush.
    m_recorder.Take();
    // Runs the batch directly instead of waiting for the timer. It handles both object updates and
    // the synchronisation, which shares their queue.
    fp::FlushDCOUpdateBatch();
    gFPDataHooks.rtSynchronize.store(saved);
    EXPECT_EQ(PanelInt(0), 5);
    EXPECT_EQ(synchronized, 2);  // after the updates queued before it
    EXPECT_EQ(fp::DCOUpdateBatchCount(), 0);
    EXPECT_EQ(Queue()->batched.load(), 0);
    // An empty batch stops its timer; otherwise it would go on firing with nothing to do.
    EXPECT_EQ(m_recorder.timerStops.load(), 1);
    EXPECT_EQ(m_recorder.Count(), 0u);
}

TEST_F(UpdateQueueTest, ABatchEntryOfADisposedVIIsReportedOnceAndTheEntriesBehindItAreProcessed) {
    SetRate(10);
    auto ghost = NewTestVI(reinterpret_cast<unsigned char const*>("\x05" "gh.vi"));
    std::atomic<int32_t> ghostBatched{0};
    // This entry pairs the data space with a VI that is not its own. It is added before the real
    // update, so the flush meets it first and has to go on past it to reach object 2.
    ASSERT_EQ(fp::AddDCOUpdateBatch(DS(), ghost.get(), &ghostBatched), mgNoErr);
    TransferInt(2) = 77;
    ASSERT_EQ(fp::QueueUpdate(H(), 2, 0, fp::kUQDCOUpdate), mgNoErr);
    ASSERT_EQ(fp::DCOUpdateBatchCount(), 2);
    CapturedReports reports;
    fp::FlushDCOUpdateBatch();
    EXPECT_EQ(PanelInt(2), 77);
    EXPECT_EQ(fp::DCOUpdateBatchCount(), 0);
    size_t notOnTestSet = 0;
    // Only reports that begin with "data.vi 0x" and contain the test set text are counted; rfind
    // with position 0 is the prefix test.
    for (CapturedReport const& r : reports.all())
        if (r.text.find(" not on any Testset") != std::string::npos && r.text.rfind("data.vi 0x", 0) == 0)
            ++notOnTestSet;
    EXPECT_EQ(notOnTestSet, 1u);
    fp::FlushDCOUpdateBatch();
    // The second flush finds no entries and adds no report. The equality also shows that the first
    // flush reported nothing else.
    EXPECT_EQ(reports.count(), notOnTestSet);
}

TEST_F(UpdateQueueTest, AQueueProcessedWhileItIsBeingProcessedRepostsExactlyOnce) {
    static DataSpace* s_ds = nullptr;
    static VirtualInstrument* s_vi = nullptr;
    static fp::HeapUpdateQueue* s_queue = nullptr;
    static int32_t s_nested = 0;
    s_ds = DS();
    s_vi = VI();
    s_queue = Queue();
    // Statics outlive a run of the test, so the counter is set to 0 again for a repeated run in
    // the same process.
    s_nested = 0;
    auto const saved = gFPDataHooks.fppObjectChanged.load();
    // The panel update of object 0 runs a nested loop that processes the
    // queue again and queues object 1.
    gFPDataHooks.fppObjectChanged.store([](DSHeader* ds, int32_t index) {
        // Only the first change of object 0 gets past this line: s_nested++ gives 0 then, and 1 or
        // more later, which keeps the hook from nesting without end.
        if (index != 0 || s_nested++)
            return;
        s_queue->posted.store(1);  // as if a message were waiting
        // With posted at 1 this adds a record without posting, so the message found afterwards can
        // only come from the nested processing.
        fp::QueueUpdate(ds, 1, 0, fp::kUQDCOUpdate);
        fp::ProcessUpdateQueue(s_ds, s_vi, 0);
        // The second nested call must not ask for another message; the single post checked below
        // depends on that.
        fp::ProcessUpdateQueue(s_ds, s_vi, 0);
    });
    TransferInt(1) = 3;
    ASSERT_EQ(fp::QueueUpdate(H(), 0, 0, fp::kUQDCOUpdate), mgNoErr);
    // Removes the message of the first update, leaving the recorder empty for the re-post.
    m_recorder.Take();
    fp::ProcessUpdateQueue(DS(), VI(), 1);
    gFPDataHooks.fppObjectChanged.store(saved);
    std::vector<Post> const posts = m_recorder.Take();
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].dropIfEqual, 1);
    EXPECT_EQ(PanelInt(1), 0);  // left for the run the re-post starts
    EXPECT_EQ(Queue()->processing, 0);
    // This stands for the message that was re-posted. The outer run has ended and processing is 0,
    // so the call handles the record of object 1.
    fp::ProcessUpdateQueue(DS(), VI(), 1);
    EXPECT_EQ(PanelInt(1), 3);
    EXPECT_TRUE(Queue()->records->empty());
}

// One update kind and the report that processing it must give.
struct KindCase {
    int32_t kind;
    char const* report;  // null: none
};

class UpdateKindTest : public UpdateQueueTest, public testing::WithParamInterface<KindCase> {};

TEST_P(UpdateKindTest, KindsWithoutAnActionAreConsumedWithTheirReport) {
    ASSERT_EQ(fp::QueueUpdate(H(), 0, 0, GetParam().kind), mgNoErr);
    // Capturing starts after the update is queued, so only reports made while processing count.
    CapturedReports reports;
    fp::ProcessUpdateQueue(DS(), VI(), 1);
    EXPECT_TRUE(Queue()->records->empty());
    if (GetParam().report) {
        EXPECT_TRUE(reports.contains(GetParam().report));
    } else {
        // The silent kinds must give no report at all, while for the others it is enough that the
        // expected text is among the reports.
        EXPECT_EQ(reports.count(), 0u);
    }
    EXPECT_EQ(PanelInt(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, UpdateKindTest,
                         testing::Values(KindCase{0, "kUQNoop!!!"}, KindCase{1, "Unknown update message"},
                                         KindCase{4, nullptr}, KindCase{5, nullptr}, KindCase{6, nullptr},
                                         KindCase{7, nullptr}, KindCase{8, "Unknown update message"}));

TEST_F(UpdateQueueTest, ASynchronisationOfAnElementPastTheClonesIsReportedAndNothingResumes) {
    static int32_t s_calls = 0;
    s_calls = 0;
    auto const saved = gFPDataHooks.rtSynchronize.load();
    gFPDataHooks.rtSynchronize.store([](DataSpace*, int32_t) {
        ++s_calls;
        return true;
    });
    // With no clones, element 3 lies past the end. The index must be checked before the hook is
    // called, or s_calls would become 1.
    H()->cloneCount = 0;
    ASSERT_EQ(fp::QueueUpdate(H(), 0, 3, fp::kUQSynchronize), mgNoErr);
    CapturedReports reports;
    fp::ProcessUpdateQueue(DS(), VI(), 1);
    gFPDataHooks.rtSynchronize.store(saved);
    EXPECT_TRUE(reports.contains("bad QE Index in kUQSynchronize branch"));
    EXPECT_EQ(s_calls, 0);
}

TEST_F(UpdateQueueTest, WithoutAQueueObjectUpdatesDoNothing) {
    fp::DisposeHeapUpdateQueue(Queue());
    // The pointer is cleared along with the disposal, since QueueUpdate would otherwise work on a
    // freed queue. With null, it returns mgNoErr and posts nothing.
    DS()->Life().updateQueue = nullptr;
    EXPECT_EQ(fp::QueueUpdate(H(), 0, 0, fp::kUQDCOUpdate), mgNoErr);
    EXPECT_EQ(fp::QueueUpdate(H(), 0, 0, fp::kUQExecState), mgNoErr);
    EXPECT_EQ(m_recorder.Count(), 0u);
    // The data space gets a queue again, so the test leaves it with one as it found it.
    DS()->Life().updateQueue = fp::NewHeapUpdateQueue(16);
}

// The user-interface thread's queue refusing a post must not leave the data
// space marked as posted: its updates would never be handled.
TEST_F(UpdateQueueTest, AFailedPostIsMadeAgainByTheNextUpdate) {
    // From here each post is refused with mFullErr, which QueueUpdate passes on to its caller.
    gExecPostZBMessage.store([](int32_t, int32_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, int32_t, int32_t,
                                int32_t) -> MgErr { return mFullErr; });
    EXPECT_EQ(fp::QueueUpdate(H(), 0, 0, fp::kUQDCOUpdate), mFullErr);
    EXPECT_EQ(Queue()->posted.load(), 0);
    gExecPostZBMessage.store(RecordPost);
    TransferInt(1) = 5;
    Record(1)->pendingForPanel = 1;
    // Because posted went back to 0, this update posts again, and its one message empties the
    // whole queue.
    ASSERT_EQ(fp::QueueUpdate(H(), 1, 0, fp::kUQDCOUpdate), mgNoErr);
    ASSERT_EQ(m_recorder.Count(), 1u);
    EXPECT_EQ(Queue()->posted.load(), 1);
    fp::ProcessUpdateQueue(DS(), VI(), 1);
    EXPECT_EQ(PanelInt(1), 5);
    EXPECT_TRUE(Queue()->records->empty());
}

TEST_F(UpdateQueueTest, ADataSpaceThatIsNotTheVIsIsNotProcessed) {
    ASSERT_EQ(fp::QueueUpdate(H(), 0, 0, fp::kUQDCOUpdate), mgNoErr);
    auto other = NewTestVI(reinterpret_cast<unsigned char const*>("\x05" "ot.vi"));
    fp::ProcessUpdateQueue(DS(), other.get(), 1);
    // The record and the posted mark both stay as they were: a call with the wrong VI uses up
    // neither.
    EXPECT_EQ(Queue()->records->size(), 1u);
    EXPECT_EQ(Queue()->posted.load(), 1);
}

}  // namespace
}  // namespace fptest
