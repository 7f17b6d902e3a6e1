// The run requests of a panel client over loopback: a run, a continuous run
// and an abort reach the VI's context only from the client that controls
// it, and only in the states that allow them; the close of a shown VI on a
// panel connection closes its panel.
#include <mutex>
#include <vector>

#include "context/app/ZBContext.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/VIExecState.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/frontpanel/FPReferencedVITest.h"
#include "support/IdleExecBehavior.h"
#include "vi/VIExecServices.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

using wire::FPPClient;

constexpr VIReference_t kRef = 0x100C00;

// Counts what reaches the context's execution interface.
class CountingBehavior : public IdleExecBehavior {
public:
    MgErr DoRunCommand(VirtualInstrument*, int32_t, int32_t) override {
        ++runs;
        return mgNoErr;
    }
    MgErr ResetVI(DataSpace*, int32_t) override {
        ++resets;
        return mgNoErr;
    }
    int runs = 0;
    int resets = 0;
};

class FPPanelRequestsTest : public FPReferencedVITest {
protected:
    FPPanelRequestsTest() : FPReferencedVITest("\x06" "run.vi", kRef) {}
    void SetUp() override {
        m_execServices = GetExecVIServices();
        InstallVIExecServices();
        FPReferencedVITest::SetUp();
        if (HasFatalFailure())
            return;
        m_behavior = new CountingBehavior;
        TargetExecBehavior* holder = m_behavior;
        ASSERT_EQ(m_chain->context->SetTargetExecBehavior(&holder, 0), mgNoErr);
        ASSERT_EQ(m_conn->AddVIRef(kRef, nullptr, 0), mgNoErr);
        ASSERT_EQ(AddRemoteFPObserver(m_t.vi.get(), m_conn, static_cast<int32_t>(kRef), static_cast<int32_t>(kRef), 0),
                  mgNoErr);
        Status(kFPObsControl);
        m_t.vi->SetExecState(1);
    }
    void TearDown() override {
        if (m_t.vi)
            RemoveAllFPObservers(m_t.vi.get());
        if (m_chain) {
            TargetExecBehavior* none = nullptr;
            m_chain->context->SetTargetExecBehavior(&none, 0);
        }
        FPReferencedVITest::TearDown();
        GetExecVIServices() = m_execServices;
    }
    void Status(int32_t status) { FindRemoteFPObserver(m_t.vi.get(), m_conn)->SetFPObserverStatus(status); }
    // The client sends; the server has performed it on return.
    void ClientSends(uint32_t op) {
        size_t const before = m_conn->receivedMsgs.size();
        Step(m_client, [&](FPPClient& c) { c.Send(op, {}, {}, 0, kRef); });
        EXPECT_TRUE(FPPump([&] { return m_conn->receivedMsgs.size() > before; }));
    }

    ExecVIServices m_execServices;
    CountingBehavior* m_behavior = nullptr;
};

TEST_F(FPPanelRequestsTest, ARunOfTheControllingClientRunsTheVIAndAViewersIsIgnored) {
    Status(kFPObsNoControl);
    ClientSends(kFPClientRunVI);
    EXPECT_EQ(m_behavior->runs, 0);
    Status(kFPObsControl);
    ClientSends(kFPClientRunVI);
    EXPECT_EQ(m_behavior->runs, 1);
}

TEST_F(FPPanelRequestsTest, ARunIsMadeOnlyOfAnIdleVIThatMayRun) {
    struct Case {
        char const* what;
        uint32_t execState;
        uint32_t instrState;
        int runs;
    } const cases[] = {
        {"idle", 1, 0, 1},
        {"running", 2, 0, 0},
        {"idle in state 5", 5, 0, 0},
        {"idle, marked not to run (0x800)", 1, 0x800, 0},
        {"idle, marked not to run (0x400000)", 1, 0x400000, 0},
    };
    for (Case const& c : cases) {
        m_behavior->runs = 0;
        m_t.vi->SetExecState(c.execState);
        m_t.vi->SetVIInstrState(c.instrState);
        ClientSends(kFPClientRunVI);
        EXPECT_EQ(m_behavior->runs, c.runs) << c.what;
    }
}

TEST_F(FPPanelRequestsTest, AContinuousRunMarksAnIdleVIAndTogglesTheMarkOfAnother) {
    struct Case {
        char const* what;
        uint32_t execState;
        bool marked;
        int runs;
    } const cases[] = {
        {"idle: marked and run", 1, true, 1},
        {"idle in state 5: marked, not run", 5, true, 0},
        {"idle in state 13, marked already: stays marked", 13 | kExecStateFreeRunBit, true, 0},
        {"running: marked", 2, true, 0},
        {"running and marked: the mark cleared", 2 | kExecStateFreeRunBit, false, 0},
    };
    for (Case const& c : cases) {
        m_behavior->runs = 0;
        m_t.vi->SetExecState(c.execState);
        ClientSends(kFPClientRunVIContinuously);
        EXPECT_EQ(VIRunsContinuously(m_t.vi.get()), c.marked) << c.what;
        EXPECT_EQ(m_behavior->runs, c.runs) << c.what;
    }
}

TEST_F(FPPanelRequestsTest, AnAbortResetsAVIThatIsNotIdle) {
    ClientSends(kFPClientAbortVI);
    EXPECT_EQ(m_behavior->resets, 0) << "idle";
    m_t.vi->SetExecState(2);
    ClientSends(kFPClientAbortVI);
    EXPECT_EQ(m_behavior->resets, 1);
    Status(kFPObsNoControl);
    ClientSends(kFPClientAbortVI);
    EXPECT_EQ(m_behavior->resets, 1) << "a viewer's";
}

// The close of the client's only VI also ends its connection, as the
// close of a panel does.
TEST_F(FPPanelRequestsTest, TheCloseOfAShownVIClosesItsPanelOnAPanelConnection) {
    MagicCookie_t const id = m_conn->conn;
    Step(m_client, [&](FPPClient& c) { c.Send(kFPClientCloseRemoteVI, {}, {}, 0, kRef); });
    EXPECT_TRUE(FPPump([&] { return Gone(id); }));
    m_conn = nullptr;
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    for (FPObserver* o = m_t.vi->GetLocalObserver(); o; o = o->next)
        EXPECT_FALSE(o->IsRemotePanelObserver()) << "the client's observer of the VI went";
}

}  // namespace ZB_FILE_LOCAL
