// The background work of a loop pass: the protocols' work on every thread,
// one run of the user-interface execution system only on its own thread
// outside execution, and the importance of what remains.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "editor/ShellTestSupport.h"
#include "editor/base/AppState.h"
#include "editor/events/BackgroundWork.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/dataspace/ExecContexts.h"
#include "exec/kernel/ExecKernel.h"
#include "exec/sched/ExecSystemNumbers.h"
#include "exec/sched/RunQueue.h"
#include "exec/sched/VIExecState.h"
#include "manager/time/TimeManager.h"

namespace ZB_FILE_LOCAL {

using Calls = std::vector<std::string>;

int gRuns = 0;

// Stands in for the compiled code of an element. Its address is put in the element's resume field,
// so each run of the element adds one to gRuns.
uintptr_t CountingCode(void*, void*, void*, void*) {
    ++gRuns;
    return 0;
}

uint32_t gActivity = 0;

// Builds the least that lets one element run on the test's own thread: a run queue, a context of
// the user-interface system that points to it, and a data space for the element. Nothing is queued
// or bound yet; each test does that itself.
class BackgroundWorkTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        gRuns = 0;
        // A VI some earlier test left running would make the work important.
        gAnyVIRunning.store(0);
        ASSERT_EQ(InitPrEQ(&m_rq, kUISystem), mgNoErr);
        m_ui = NewExecContext(nullptr);
        ASSERT_NE(m_ui, nullptr);
        m_ui->system = kUISystem;
        m_ui->runQueue = &m_rq;
        m_ui->keepRunning = 1;
        MgErr err = mgNoErr;
        m_ds = DataSpace::CreateDefault(&err, nullptr, 8, static_cast<int32_t>(sizeof(DSHeader)), nullptr);
        ASSERT_NE(m_ds, nullptr);
        m_element.ds = m_ds->Header();
        m_element.resume = reinterpret_cast<uintptr_t>(&CountingCode);
        m_thread = ThThreadGetCurrent();
    }
    void TearDown() override {
        // A test may leave the element queued, so it is taken out before the queue and its data
        // space go. The context is unbound before it is disposed, so that the thread never refers
        // to a freed one, and the queue outlives the context pointing to it.
        RemExecQ(&m_rq, &m_element);
        BindExecContext(m_thread, nullptr);
        DisposeExecContext(m_ui);
        DisposePrEQ(&m_rq);
        DataSpace::Free(m_ds);
        gState.backgroundImportant = 0;
        gAnyVIRunning.store(0);
        ShellFixture::TearDown();
    }
    // Kept out of SetUp so that a test can first see the thread without a context.
    void BindUI() { BindExecContext(m_thread, m_ui); }

    PrEQ m_rq{};
    ExecContext* m_ui = nullptr;
    DataSpace* m_ds = nullptr;
    QElement m_element{};
    ThThread m_thread = nullptr;
};

TEST_F(BackgroundWorkTest, OffTheUserInterfaceSystemOnlyTheProtocolsWork) {
    EnQProtected(&m_rq, &m_element);
    // No context is bound yet, so the queued element must stay where it is.
    EXPECT_EQ(WBackground(1), 0);
    // A new thread has no context either. Joining it at once keeps its service calls in order
    // before those of the next pass.
    std::thread([] { EXPECT_EQ(WBackground(0), 0); }).join();
    BindUI();
    // The thread now has the right context but counts as being inside execution, where running the
    // system again would nest it. The former value is put back afterwards.
    int32_t const was = SetInExec(1);
    EXPECT_EQ(WBackground(0), 0);
    SetInExec(was);
    EXPECT_EQ(gRuns, 0);
    EXPECT_EQ(ServiceCalls(), (Calls{"fppBackground", "rtProtocolBackground", "fppBackground", "rtProtocolBackground",
                                     "fppBackground", "rtProtocolBackground"}));
}

TEST_F(BackgroundWorkTest, OnItsThreadTheUserInterfaceSystemRunsItsReadyElementsOnce) {
    BindUI();
    EnQProtected(&m_rq, &m_element);
    // A ready element in the queue gives level 2, the highest seen here. Once it has run and not
    // queued itself again, the level falls to 0.
    EXPECT_EQ(WBackgroundImportantLevel(), 2);
    EXPECT_EQ(WBackground(0), 0);
    EXPECT_EQ(gRuns, 1);
    // The pass must leave the in-execution mark as it found it, or later passes would run nothing.
    EXPECT_EQ(CurrentlyInExec(), 0);
    EXPECT_EQ(WBackgroundImportantLevel(), 0);
}

TEST_F(BackgroundWorkTest, TheImportanceOfWhatRemains) {
    BindUI();
    EXPECT_EQ(BackgroundWorkLevel(m_ui), 0);
    EXPECT_EQ(BackgroundWorkLevel(nullptr), 0);
    // A synchronous call whose element is done asks for the next pass at once.
    m_element.state = 0;
    m_ui->syncTarget = &m_element;
    EXPECT_EQ(BackgroundWorkLevel(m_ui), 2);
    // State 3 stands for an element that is not done: the call is still waiting, so there is no
    // hurry.
    m_element.state = 3;
    EXPECT_EQ(BackgroundWorkLevel(m_ui), 0);
    m_ui->syncTarget = nullptr;
    // From here each cause is switched on alone and off again before the next, so that a level of
    // 1 can only come from the one being tested.
    gState.backgroundImportant = 1;
    EXPECT_EQ(BackgroundWorkLevel(m_ui), 1);
    gState.backgroundImportant = 0;
    GetMainEventServices().viRefsInUse = [] { return true; };
    EXPECT_EQ(BackgroundWorkLevel(m_ui), 1);
    GetMainEventServices().viRefsInUse = nullptr;
    GetMainEventServices().tcpServerHasConnections = [] { return true; };
    EXPECT_EQ(BackgroundWorkLevel(m_ui), 1);
    GetMainEventServices().tcpServerHasConnections = nullptr;
    EXPECT_EQ(BackgroundWorkLevel(m_ui), 0);
    // While a VI runs the loop sleeps less.
    gAnyVIRunning.store(1);
    EXPECT_EQ(BackgroundWorkLevel(m_ui), 1);
    gAnyVIRunning.store(0);
    EXPECT_EQ(BackgroundWorkLevel(m_ui), 0);
}

TEST_F(BackgroundWorkTest, HostTargetActivityKeepsTheWorkImportantFor499Milliseconds) {
    BindUI();
    // The stub reports the tick of the last activity through its argument and returns whether
    // there was any.
    GetMainEventServices().rtLastActivity = [](uint32_t* tick) {
        *tick = gActivity;
        return true;
    };
    // The ages stay clear of the limit because the clock moves on between setting the tick and
    // measuring it. An age of 400 leaves 99 milliseconds for that, while 500 is already past the
    // limit and can only grow.
    for (uint32_t ago : {0u, 100u, 400u}) {
        gActivity = MilliSecs() - ago;
        EXPECT_EQ(BackgroundWorkLevel(m_ui), 1) << ago;
    }
    for (uint32_t ago : {500u, 2000u}) {
        gActivity = MilliSecs() - ago;
        EXPECT_EQ(BackgroundWorkLevel(m_ui), 0) << ago;
    }
    // Without activity the tick is not written, so the return value alone must decide.
    GetMainEventServices().rtLastActivity = [](uint32_t*) { return false; };
    EXPECT_EQ(BackgroundWorkLevel(m_ui), 0);
}

}  // namespace ZB_FILE_LOCAL
