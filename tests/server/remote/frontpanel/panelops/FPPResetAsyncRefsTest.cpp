// A reset and the clients' pending requests: an element whose subVI panel
// waits on a client is handed back to its run queue when its VI is reset,
// so that it sees the abort; requests a reset does not free stay pending.
#include <gtest/gtest.h>

#include <memory>

#include "exec/code/ResetList.h"
#include "exec/sched/RunQueue.h"
#include "server/panel/FPAsyncRef.h"
#include "server/panel/FPAsyncRefList.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/panelops/FPPResetAsyncRefs.h"
#include "support/HookSlotsRestored.h"
#include "wire/FPPClient.h"

namespace ZB_FILE_LOCAL {

class FPPResetAsyncRefsTest : public FPLoopbackTest {
protected:
    void SetUp() override {
        FPLoopbackTest::SetUp();
        ASSERT_EQ(InitPrEQ(&m_rq, 0), mgNoErr);
        m_context.runQueue = &m_rq;
        for (QElement* e : {&m_aborted, &m_running}) {
            e->owner = &m_context;
            e->state = 1;
        }
        m_conn = ConnectOpened(m_client);
        ASSERT_NE(m_conn, nullptr);
    }
    void TearDown() override {
        m_client.Close();
        FPLoopbackTest::TearDown();
        for (QElement* e : {&m_aborted, &m_running})
            RemExecQ(&m_rq, e);
        DisposePrEQ(&m_rq);
    }
    // Element e waits for the client to show its subVI's panel.
    FPAsyncRef* Waits(QElement* e) {
        auto* const ref = new FPSubVIAsyncRef(e);
        EXPECT_NE(m_conn->AsyncRefs().Add(ref), 0u);
        return ref;
    }
    int32_t Queued() const { return m_rq.runQ->count; }
    // What a reset asks of the front-panel protocol, as start-up installed it.
    static void ResetFlush() {
        auto const flush = gResetFlushRemotePanels.load();
        ASSERT_NE(flush, nullptr);
        flush();
    }

    HookSlotsRestored const m_hooks;
    PrEQ m_rq;
    ExecContext m_context{};
    QElement m_aborted{};
    QElement m_running{};
    wire::FPPClient m_client;
    FPServerConnection* m_conn = nullptr;
};

TEST_F(FPPResetAsyncRefsTest, AResetHandsAWaitingAbortedElementBackAndDropsItsRequest) {
    FPAsyncRef* const kept = Waits(&m_running);
    Waits(&m_aborted);
    EXPECT_EQ(m_aborted.state, kQElementWaitsForRemotePanel);
    m_aborted.abort = 1;
    ResetFlush();
    EXPECT_EQ(Queued(), 1);
    EXPECT_EQ(m_aborted.state, 1);
    ASSERT_EQ(m_conn->AsyncRefs().Count(), 1);
    EXPECT_EQ(m_conn->AsyncRefs().Nth(0), kept);
    // The element not reset still waits for the client.
    EXPECT_EQ(m_running.state, kQElementWaitsForRemotePanel);
}

TEST_F(FPPResetAsyncRefsTest, ARequestNotFreedByTheResetStaysAndItsAnswerStillResumes) {
    FPAsyncRef* const ref = Waits(&m_running);
    uint32_t const id = m_conn->AsyncRefs().IdOf(ref);
    FPPResetAsyncRefs();
    EXPECT_EQ(Queued(), 0);
    FPAsyncRef* const taken = m_conn->AsyncRefs().Take(id);
    ASSERT_EQ(taken, ref);
    taken->Finish();
    delete taken;
    EXPECT_EQ(Queued(), 1);
}

TEST_F(FPPResetAsyncRefsTest, EveryAbortedWaiterOfTheConnectionIsFreedOnce) {
    Waits(&m_aborted);
    Waits(&m_running);
    m_aborted.abort = 1;
    m_running.abort = 1;
    FPPResetAsyncRefs();
    EXPECT_EQ(Queued(), 2);
    EXPECT_EQ(m_conn->AsyncRefs().Count(), 0);
    // A second reset finds nothing left to free.
    FPPResetAsyncRefs();
    EXPECT_EQ(Queued(), 2);
}

}  // namespace ZB_FILE_LOCAL
