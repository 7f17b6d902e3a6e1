// The Run method: at once without waiting, pending with 55 until the VI goes
// idle (0) or is reset (1039 "VI was aborted"), the reference disposed when
// asked, the refusals, the client giving up, and an end reported on an
// execution thread completing on the user-interface thread.
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "context/app/TargetRefRequests.h"
#include "exec/dataspace/CleanupTable.h"
#include "server/vis/ProxyCallTestSupport.h"
#include "server/vis/vi/VIMethods.h"
#include "server/vis/vi/VIRunMethod.h"

namespace ZB_FILE_LOCAL {

// Stands in for the execution behavior of the context. It counts run commands and returns a chosen
// answer but executes nothing, so a started run ends only when a test fires the cleanup procedures
// itself.
class RunRecorder : public GoRecorder {
public:
    MgErr DoRunCommand(VirtualInstrument*, int32_t, int32_t) override {
        ++runs;
        return runAnswer;
    }
    int runs = 0;
    // Any other value plays a VI that cannot be started; Refusals uses 1000.
    MgErr runAnswer = mgNoErr;
};

struct Completion {
    int calls = 0;
    // Starts at -1, so a completion that never came differs from one that came with success.
    MgErr err = -1;
    std::string text;
    std::thread::id thread;
};

// Copies all it needs during the callback, so tests never read the async reference after its end.
// The error text is a Pascal string: for "VI was aborted" the first byte is 14 and the characters
// start at index 1.
void Record(MethAsyncRef* ref, void* data) {
    auto* const c = static_cast<Completion*>(data);
    ++c->calls;
    c->err = ref->error;
    c->text = ref->errorText ? std::string(reinterpret_cast<char const*>(ref->errorText + 1), ref->errorText[0]) : "";
    c->thread = std::this_thread::get_id();
}

class VIRunMethodTest : public ProxyCallTest {
protected:
    void SetUp() override {
        ProxyCallTest::SetUp();
        ASSERT_EQ(InitCleanupProcTbl(), mgNoErr);
        m_run = new RunRecorder;
        // The next call gets the address of this variable and might write to it, so m_run is kept
        // apart and stays usable for reading the counts.
        TargetExecBehavior* holder = m_run;
        m_chain->context->SetTargetExecBehavior(&holder, 0);
        m_ref = NewRef(m_vi);
        m_ds = m_vi->GetDataBlock();
        // Taken last, once the setup has added its own entries. Tests compare with this number to
        // show that a run leaves no cleanup procedure behind.
        m_entries = CleanupEntryCount();
    }
    void TearDown() override {
        DisposeCleanupProcTbl();
        ProxyCallTest::TearDown();
    }
    // Run with the Booleans given (null: absent).
    MgErr Run(uint8_t const* wait, uint8_t const* dispose, MethAsyncRef** async, unsigned char* text = nullptr) {
        // Record 0 is left untouched; wait is parameter 1 and dispose parameter 2. A null data
        // pointer means the parameter is absent, which is why the Booleans are passed by address.
        ZBObjParamRec recs[3];
        recs[1].data = const_cast<uint8_t*>(wait);
        recs[2].data = const_cast<uint8_t*>(dispose);
        return VIDoMethod(m_ref, 1003, 3, recs, PropMethOptions(), text, async, nullptr);
    }
    // A waited run whose completion is recorded.
    ThisAppVIMethAsyncRef* StartWaited(Completion* c, uint8_t const* dispose = nullptr) {
        MethAsyncRef* async = nullptr;
        // Wait is left out here, which counts as waiting. The callback can be attached after the
        // call because the run cannot end before the test fires the cleanup procedures.
        EXPECT_EQ(Run(nullptr, dispose, &async), kAsyncInProgress);
        EXPECT_NE(async, nullptr);
        if (async)
            async->SetCallback(Record, c);
        return static_cast<ThisAppVIMethAsyncRef*>(async);
    }
    uint32_t Flags() const { return m_ref->flags; }

    static constexpr uint8_t kFalse = 0;
    static constexpr uint8_t kTrue = 1;
    RunRecorder* m_run = nullptr;
    VIRef* m_ref = nullptr;
    DataSpace* m_ds = nullptr;
    int32_t m_entries = 0;
};

TEST_F(VIRunMethodTest, WithoutWaitingAnswersAtOnce) {
    MethAsyncRef* async = nullptr;
    EXPECT_EQ(Run(&kFalse, &kFalse, &async), mgNoErr);
    EXPECT_EQ(async, nullptr);
    EXPECT_EQ(m_run->runs, 1);
    EXPECT_EQ(CleanupEntryCount(), m_entries);
    // The reference notes that it holds bit 0 of the VI's third flag word, and the bit itself is
    // set; both stay after the call returns.
    EXPECT_TRUE(Flags() & kViroHoldsVIFlags3Bit0);
    EXPECT_EQ(m_vi->GetVIFlags3() & 1u, 1u);
}

TEST_F(VIRunMethodTest, WaitingAnswers55AndFinishesAtIdle) {
    Completion c;
    ThisAppVIMethAsyncRef* const async = StartWaited(&c);
    ASSERT_NE(async, nullptr);
    // Saved now because the cookie is the key of the cleanup entries and is still needed after the
    // run has ended.
    uint32_t const cookie = async->Cookie();
    EXPECT_TRUE(Flags() & kViroResetOnUnreserve);
    // A waited run registers two procedures under its cookie, one for going idle and one for a
    // reset, with different modes.
    EXPECT_EQ(CleanupModeOf(RunVIMethodCleanIdleProc, cookie), kCleanupOutermostDS);
    EXPECT_EQ(CleanupModeOf(RunVIMethodCleanResetProc, cookie), kCleanupOutermostVIIdle);
    RunCleanupProcsForDS(m_ds);
    EXPECT_EQ(c.calls, 0) << "the end is posted to the user-interface thread";
    // -1 means there is no entry. The idle end also removes the reset procedure, so one run cannot
    // finish twice.
    EXPECT_EQ(CleanupModeOf(RunVIMethodCleanResetProc, cookie), -1);
    RunPosted();
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(c.err, mgNoErr);
    EXPECT_FALSE(Flags() & kViroResetOnUnreserve);
    EXPECT_EQ(CleanupEntryCount(), m_entries);
    // Dispose was not given, so the reference outlives the run.
    EXPECT_TRUE(IsLiveVIRef(m_ref->cookie));
}

TEST_F(VIRunMethodTest, AbortFinishesWith1039) {
    Completion c;
    ASSERT_NE(StartWaited(&c), nullptr);
    // The end of an aborted run: the reset procedures, then the idle ones.
    RunCleanupProcsForVIIdle(m_ds);
    // The idle procedures follow the reset ones at every end. The result must stay 1039 with a
    // single callback, so the first end decides.
    RunCleanupProcsForDS(m_ds);
    RunPosted();
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(c.err, kVIRunAbortedErr);
    EXPECT_EQ(c.text, "VI was aborted");
    EXPECT_EQ(CleanupEntryCount(), m_entries);
}

TEST_F(VIRunMethodTest, Refusals) {
    struct Case {
        char const* what;
        int32_t execState;
        uint32_t refFlags;
        MgErr runAnswer;
        MgErr expected;
        bool text;
    };
    // In the first two rows the recorder would accept the run, so the refusal comes before it. The
    // last two get the same 1000 from it: a plain reference passes that on with a text, a static
    // one turns it into its own error without a text.
    const Case cases[] = {
        {"not executable", 0, 0, mgNoErr, kVIRunNotExecutableErr, true},
        {"no library access", 1, kViroNoLibraryAccess, mgNoErr, kVIRunNoLibraryAccessErr, false},
        {"not idle", 1, 0, 1000, 1000, true},
        {"not idle through a static reference", 1, kViroStatic, 1000, kVIRunStaticRefNotIdleErr, false},
    };
    for (Case const& k : cases) {
        SCOPED_TRACE(k.what);
        m_vi->SetExecState(k.execState);
        // Both flags are cleared before the row's own are added, so rows do not build on each
        // other.
        m_ref->flags = (m_ref->flags & ~(kViroNoLibraryAccess | kViroStatic)) | k.refFlags;
        m_run->runAnswer = k.runAnswer;
        MethAsyncRef* async = nullptr;
        unsigned char text[256] = {};
        // Disposal is asked for, yet the next row uses m_ref again: a refused run must leave the
        // reference alive.
        EXPECT_EQ(Run(nullptr, &kTrue, &async, text), k.expected);
        EXPECT_EQ(async, nullptr);
        EXPECT_EQ(text[0] != 0, k.text);
        EXPECT_EQ(CleanupEntryCount(), m_entries);
        EXPECT_FALSE(Flags() & kViroResetOnUnreserve);
    }
    // Takes off what the last row set, before the fixture is torn down.
    m_ref->flags &= ~(kViroNoLibraryAccess | kViroStatic);
}

TEST_F(VIRunMethodTest, DisposingWithoutWaitingReleasesTheReferenceAtIdle) {
    MethAsyncRef* async = nullptr;
    VIReference_t const cookie = m_ref->cookie;
    EXPECT_EQ(Run(&kFalse, &kTrue, &async), mgNoErr);
    EXPECT_EQ(async, nullptr);
    EXPECT_TRUE(Flags() & kViroRemoteRunDone);
    EXPECT_TRUE(m_reports.contains("RemoveMainVIRefReleaseCleanupProc: Could not remove cleanup proc ?? viRef = "));
    // Two steps follow. The idle procedure posts the end of the run, and only that end, when it
    // runs, posts the release. So the reference is still live after the first RunPosted and gone
    // after the second.
    RunCleanupProcsForDS(m_ds);
    RunPosted();  // the end of the run posts the release
    EXPECT_TRUE(IsLiveVIRef(cookie));
    RunPosted();
    EXPECT_FALSE(IsLiveVIRef(cookie));
    EXPECT_TRUE(m_reports.contains("Auto releasing viRef "));
    EXPECT_EQ(CleanupEntryCount(), m_entries);
}

TEST_F(VIRunMethodTest, WaitingAndDisposingReleasesAfterTheCompletion) {
    Completion c;
    VIReference_t const cookie = m_ref->cookie;
    ASSERT_NE(StartWaited(&c, &kTrue), nullptr);
    RunCleanupProcsForDS(m_ds);
    // The callback runs in this round and the release waits for the next, so a client can still
    // use the reference while it is told of the end.
    RunPosted();
    EXPECT_EQ(c.calls, 1);
    EXPECT_EQ(c.err, mgNoErr);
    RunPosted();
    EXPECT_FALSE(IsLiveVIRef(cookie));
}

TEST_F(VIRunMethodTest, AClientGivingUpIsNotCalledBack) {
    Completion c;
    ThisAppVIMethAsyncRef* const async = StartWaited(&c);
    ASSERT_NE(async, nullptr);
    // Cancelling takes the reset flag off at once. The end fired below arrives late and must clean
    // up its entries without calling the client.
    async->UserCancel();
    EXPECT_FALSE(Flags() & kViroResetOnUnreserve);
    RunCleanupProcsForVIIdle(m_ds);
    RunPosted();
    EXPECT_EQ(c.calls, 0);
    EXPECT_EQ(CleanupEntryCount(), m_entries);
}

// Procedures posted from any thread, run by the test's own thread.
class PostedQueue {
public:
    void Push(WPostedProc proc, intptr_t a0, intptr_t a1, intptr_t a2, intptr_t a3) {
        std::lock_guard<std::mutex> const lock(m_mutex);
        m_calls.push_back({proc, a0, a1, a2, a3});
    }
    // Runs the oldest call, or returns false when there is none. The call is copied out and the
    // lock released before it runs, because the procedure may post again, and Push would then wait
    // forever on a mutex this thread already holds.
    bool RunOne() {
        Call call{};
        {
            std::lock_guard<std::mutex> const lock(m_mutex);
            if (m_calls.empty())
                return false;
            call = m_calls.front();
            m_calls.pop_front();
        }
        call.proc(call.a0, call.a1, call.a2, call.a3);
        return true;
    }
    // The hook below is a lambda without captures, so it can reach the test's queue only through a
    // static pointer.
    static PostedQueue* current;

private:
    struct Call {
        WPostedProc proc;
        intptr_t a0, a1, a2, a3;
    };
    std::mutex m_mutex;
    std::deque<Call> m_calls;
};
PostedQueue* PostedQueue::current = nullptr;

TEST_F(VIRunMethodTest, AnEndOnAnExecutionThreadCompletesOnTheUserInterfaceThread) {
    PostedQueue queue;
    PostedQueue::current = &queue;
    // Posted calls now go into the queue instead of the fixture's own, since this time they arrive
    // from a second thread.
    GetContextServices().postUserProc = [](WPostedProc proc, int32_t, int32_t, intptr_t a0, intptr_t a1, intptr_t a2,
                                           intptr_t a3, int32_t, WPostedProc) {
        PostedQueue::current->Push(proc, a0, a1, a2, a3);
        return MgErr{mgNoErr};
    };
    for (bool abort : {false, true}) {
        SCOPED_TRACE(abort ? "reset" : "idle");
        Completion c;
        ASSERT_NE(StartWaited(&c), nullptr);
        DataSpace* const ds = m_ds;
        // ds is a local copy, so the thread captures plain values and does not touch the fixture.
        // In the abort round it fires the reset procedures and then the idle ones.
        std::thread execution([ds, abort] {
            if (abort)
                RunCleanupProcsForVIIdle(ds);
            RunCleanupProcsForDS(ds);
        });
        // A completion that never arrives makes the test fail after 30 seconds instead of hanging.
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // Record runs inside RunOne, on this thread, so calls can be read here without a lock.
        while (c.calls == 0 && std::chrono::steady_clock::now() < deadline)
            if (!queue.RunOne())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The thread is joined before the queue is drained. Nothing can be posted after that, so
        // the entry count is final and no call is left for the next round.
        execution.join();
        while (queue.RunOne()) {
        }
        EXPECT_EQ(c.calls, 1);
        EXPECT_EQ(c.err, abort ? MgErr{kVIRunAbortedErr} : MgErr{mgNoErr});
        EXPECT_EQ(c.thread, std::this_thread::get_id());
        EXPECT_EQ(CleanupEntryCount(), m_entries);
    }
    // The queue is a local object, so the static pointer must not outlive it.
    PostedQueue::current = nullptr;
}

}  // namespace ZB_FILE_LOCAL
