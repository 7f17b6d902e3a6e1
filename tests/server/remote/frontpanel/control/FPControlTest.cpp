// Control of a remote panel between clients handed over by the web server:
// requests queued and granted, the control time limit of the VI access
// list (one second is a few milliseconds here), the timer that asks the
// controller to give control up, the longest waiter winning and clients the
// access list does not let control; eight panels passing control round while
// an indicator changes under them.
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "context/app/ZBContext.h"
#include "context/support/ContextChain.h"
#include "editor/base/MainEventServices.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/time/TimeManager.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/panelops/FPPVINotices.h"
#include "server/remote/frontpanel/commands/FPServerHandlers.h"
#include "server/remote/frontpanel/FPTestVI.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/control/FPControl.h"
#include "support/HookSlotsRestored.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kRequestControl = 10;
constexpr uint32_t kGiveupControl = 14;
constexpr uint32_t kControlTime = 58;
constexpr uint32_t kNoLimitEntry = 0xFFFFFFFFu;
// The clients' references of the VI.
constexpr VIReference_t kFirstRef = 0x100;

struct Panel {
    wire::FPPClient client;
    FPServerConnection* conn = nullptr;
    VIReference_t ref = 0;
};

class FPControlTest : public FPLoopbackTest {
protected:
    void SetUp() override {
        FPLoopbackTest::SetUp();
        m_chain = std::make_unique<ContextChain>(NewTarget("RT", "localhost"));
        m_context = m_chain->context;
        m_t.Make("\x0A" "control.vi", m_context);
        if (HasFatalFailure())
            return;
        GetFPSettings().controlSecondMs = 5;
        s_vi = m_t.vi.get();
        GetPanelHooks().resolveVIRef.store([](VIReference_t ref) { return ref >= kFirstRef ? s_vi : nullptr; });
    }
    void TearDown() override {
        FPPStopControlTimer();
        RemoveAllFPObservers(m_t.vi.get());
        for (auto& p : m_panels)
            p->client.Close();
        FPLoopbackTest::TearDown();
        m_t.Drop();
        m_chain.reset();
    }

    // The web server's access lists from their texts.
    void SetLists(std::vector<std::string> const& tcp, std::vector<std::string> const& vi) {
        gWeb.settings.tcpAccessText = tcp;
        gWeb.settings.viAccessText = vi;
        ASSERT_EQ(WebServerCompileTcpAccess(), mgNoErr);
        ASSERT_EQ(WebServerCompileViAccess(), mgNoErr);
    }

    // A client that shows the VI's panel, viewing.
    Panel& OpenPanel() {
        m_panels.push_back(std::make_unique<Panel>());
        Panel& p = *m_panels.back();
        p.conn = ConnectOpened(p.client);
        EXPECT_NE(p.conn, nullptr);
        p.ref = kFirstRef + static_cast<VIReference_t>(m_panels.size());
        EXPECT_EQ(p.conn->AddVIRef(p.ref, reinterpret_cast<unsigned char const*>("\x0A" "control.vi"), 0), mgNoErr);
        EXPECT_EQ(AddRemoteFPObserver(m_t.vi.get(), p.conn, 1, static_cast<int32_t>(p.ref), 0), mgNoErr);
        return p;
    }
    FPObserver* Observer(Panel const& p) { return FindRemoteFPObserver(m_t.vi.get(), p.conn); }

    // The client sends the message about the VI (none for op 0) and waits
    // for the op-code with P0.
    wire::FPPFrame const* SendAndAwait(Panel& p, uint32_t op, uint32_t awaited, uint32_t p0) {
        wire::FPPFrame const* got = nullptr;
        // Only an answer to what is sent now counts; a bare wait takes what came.
        size_t const before = op != 0 ? p.client.frames().size() : 0;
        Step(p.client, [&](wire::FPPClient& c) {
            if (op != 0 && !c.Send(op, {}, {}, 0, p.ref))
                return;
            got = c.Await(
                [&](wire::FPPFrame const& f) {
                    return &f - c.frames().data() >= static_cast<std::ptrdiff_t>(before) && f.OpCode() == awaited &&
                           f.Arg(0) == p0;
                },
                kFPWaitMs);
        });
        return got;
    }
    // Sends the message and lets the server act on it.
    void SendOnly(Panel& p, uint32_t op) {
        Step(p.client, [&](wire::FPPClient& c) { c.Send(op, {}, {}, 0, p.ref); });
        PumpFor(50);
    }

    static inline VirtualInstrument* s_vi = nullptr;
    HookSlotsRestored const m_hooks;
    DataServicesScope m_dataServices;
    std::unique_ptr<ContextChain> m_chain;
    ZBContext* m_context = nullptr;
    FPTestVI m_t;
    std::vector<std::unique_ptr<Panel>> m_panels;
};

TEST_F(FPControlTest, AControllersTimeLimitEndsItsControlAndItsGiveUpHandsControlOn) {
    SetLists({"c+*"}, {"30+*"});
    Panel& a = OpenPanel();
    Panel& b = OpenPanel();
    ASSERT_NE(SendAndAwait(a, kRequestControl, kFPServerControlRequestReply, kFPControlGranted), nullptr);
    EXPECT_EQ(Observer(a)->Status(), kFPObsControl);
    EXPECT_EQ(Observer(a)->controlDeadline, kFPObsNoDeadline);
    ASSERT_NE(SendAndAwait(b, kRequestControl, kFPServerControlRequestReply, kFPControlQueued), nullptr);
    EXPECT_EQ(Observer(b)->Status(), kFPObsAsking);
    EXPECT_NE(SendAndAwait(a, 0, kControlTime, 30), nullptr);
    // After 30 of the test's seconds the controller is asked to give up.
    EXPECT_NE(SendAndAwait(a, 0, kFPServerSetControlStatus, 0), nullptr);
    EXPECT_EQ(Observer(a)->Status(), kFPObsGivingUp);
    EXPECT_EQ(Observer(b)->Status(), kFPObsAsking);
    SendOnly(a, kGiveupControl);
    EXPECT_NE(SendAndAwait(b, 0, kFPServerControlRequestReply, kFPControlGranted), nullptr);
    EXPECT_EQ(Observer(a)->Status(), kFPObsNoControl);
    EXPECT_EQ(Observer(b)->Status(), kFPObsControl);
}

TEST_F(FPControlTest, GivingUpHandsControlToTheLongestWaiter) {
    SetLists({"c+*"}, {std::to_string(kNoLimitEntry) + "+*"});
    Panel& a = OpenPanel();
    Panel& b = OpenPanel();
    Panel& c = OpenPanel();
    ASSERT_NE(SendAndAwait(a, kRequestControl, kFPServerControlRequestReply, kFPControlGranted), nullptr);
    ASSERT_NE(SendAndAwait(b, kRequestControl, kFPServerControlRequestReply, kFPControlQueued), nullptr);
    ASSERT_NE(SendAndAwait(c, kRequestControl, kFPServerControlRequestReply, kFPControlQueued), nullptr);
    EXPECT_EQ(Observer(a)->controlDeadline, kFPObsNoDeadline) << "no limit";
    SendOnly(a, kGiveupControl);
    EXPECT_NE(SendAndAwait(b, 0, kFPServerControlRequestReply, kFPControlGranted), nullptr);
    EXPECT_EQ(Observer(a)->Status(), kFPObsNoControl);
    EXPECT_EQ(Observer(b)->Status(), kFPObsControl);
    EXPECT_EQ(Observer(c)->Status(), kFPObsAsking);
}

TEST_F(FPControlTest, RequestsOfAViewerOrOfAVIWithoutAnEntry) {
    // A viewer without a "c+" entry is refused; a VI without an entry has a
    // limit of 0, so its controller's time is up at once.
    SetLists({"+*"}, {"+*"});
    Panel& viewer = OpenPanel();
    EXPECT_NE(SendAndAwait(viewer, kRequestControl, kFPServerControlRequestReply, kFPControlRefused), nullptr);
    EXPECT_EQ(Observer(viewer)->Status(), kFPObsNoControl);
    SetLists({"c+*"}, {});
    Panel& a = OpenPanel();
    Panel& b = OpenPanel();
    ASSERT_NE(SendAndAwait(a, kRequestControl, kFPServerControlRequestReply, kFPControlGranted), nullptr);
    ASSERT_NE(SendAndAwait(b, kRequestControl, kFPServerControlRequestReply, kFPControlQueued), nullptr);
    EXPECT_NE(SendAndAwait(a, 0, kControlTime, 0), nullptr);
    EXPECT_NE(SendAndAwait(a, 0, kFPServerSetControlStatus, 0), nullptr);
}

TEST_F(FPControlTest, ALocalPanelHoldingDefaultControlGivesItUpAtOnce) {
    SetLists({"c+*"}, {"30+*"});
    auto* local = new LocalFPObserver;
    local->AcceptControlRight(0);
    AddFPObserver(m_t.vi.get(), local);
    ASSERT_EQ(local->Status(), kFPObsDefaultControl);
    Panel& a = OpenPanel();
    ASSERT_NE(SendAndAwait(a, kRequestControl, kFPServerControlRequestReply, kFPControlGranted), nullptr);
    EXPECT_EQ(Observer(a)->Status(), kFPObsControl);
    EXPECT_FALSE(local->Answers());
}

TEST_F(FPControlTest, AControllerThatDisconnectsPassesControlToTheFirstRequester) {
    SetLists({"c+*"}, {std::to_string(kNoLimitEntry) + "+*"});
    auto* local = new LocalFPObserver;
    AddFPObserver(m_t.vi.get(), local);
    Panel& a = OpenPanel();
    Panel& b = OpenPanel();
    ASSERT_NE(SendAndAwait(a, kRequestControl, kFPServerControlRequestReply, kFPControlGranted), nullptr);
    ASSERT_NE(SendAndAwait(b, kRequestControl, kFPServerControlRequestReply, kFPControlQueued), nullptr);
    MagicCookie_t const aId = a.conn->conn;
    a.client.Close();
    ASSERT_TRUE(FPPump([&] { return Gone(aId); }));
    EXPECT_NE(SendAndAwait(b, 0, kFPServerControlRequestReply, kFPControlGranted), nullptr);
    EXPECT_EQ(Observer(b)->Status(), kFPObsControl);
    // The last controller goes: the local panel regains control.
    MagicCookie_t const bId = b.conn->conn;
    b.client.Close();
    ASSERT_TRUE(FPPump([&] { return Gone(bId); }));
    EXPECT_EQ(m_t.vi->GetLocalObserver(), local);
    EXPECT_EQ(local->next, nullptr);
    EXPECT_TRUE(local->Answers());
}

// The last controller gives control up with nobody waiting: the local
// panel takes default control back, and so do the local panels of the VIs
// in the client's subpanels; another client's subpanel VI is not touched.
TEST_F(FPControlTest, GivingUpToTheLocalPanelReturnsTheSubpanelVIsToTheirLocalPanelsToo) {
    SetLists({"c+*"}, {std::to_string(kNoLimitEntry) + "+*"});
    auto* local = new LocalFPObserver;
    AddFPObserver(m_t.vi.get(), local);
    FPTestVI sub;
    FPTestVI other;
    sub.Make("\x06" "sub.vi", m_context);
    other.Make("\x08" "other.vi", m_context);
    ASSERT_FALSE(HasFatalFailure());
    auto* subLocal = new LocalFPObserver;
    auto* otherLocal = new LocalFPObserver;
    AddFPObserver(sub.vi.get(), subLocal);
    AddFPObserver(other.vi.get(), otherLocal);
    Panel& a = OpenPanel();
    Panel& b = OpenPanel();
    ASSERT_NE(SendAndAwait(a, kRequestControl, kFPServerControlRequestReply, kFPControlGranted), nullptr);
    ASSERT_EQ(Observer(a)->AddSubPanelVI(sub.vi.get()), mgNoErr);
    ASSERT_EQ(Observer(b)->AddSubPanelVI(other.vi.get()), mgNoErr);
    SendOnly(a, kGiveupControl);
    EXPECT_EQ(Observer(a)->Status(), kFPObsNoControl);
    EXPECT_EQ(local->Status(), kFPObsDefaultControl);
    EXPECT_EQ(subLocal->Status(), kFPObsDefaultControl);
    EXPECT_EQ(otherLocal->Status(), kFPObsNoControl);
    RemoveAllFPObservers(sub.vi.get());
    RemoveAllFPObservers(other.vi.get());
    sub.Drop();
    other.Drop();
}

// Timer 19's task: a controller whose deadline the control clock has
// passed is asked to give control up at once. The seconds are long here,
// so that only the task acts; the deadline is moved back by hand.
TEST_F(FPControlTest, TimerTaskEndsTheControlOfAControllerPastItsDeadline) {
    GetFPSettings().controlSecondMs = 100000;
    SetLists({"c+*"}, {"30+*"});
    Panel& a = OpenPanel();
    Panel& b = OpenPanel();
    ASSERT_NE(SendAndAwait(a, kRequestControl, kFPServerControlRequestReply, kFPControlGranted), nullptr);
    ASSERT_NE(SendAndAwait(b, kRequestControl, kFPServerControlRequestReply, kFPControlQueued), nullptr);
    ASSERT_NE(SendAndAwait(a, 0, kControlTime, 30), nullptr);
    auto const task = GetMainEventServices().fppTimerTask;
    ASSERT_NE(task, nullptr);
    // Before the deadline nothing changes.
    task();
    EXPECT_EQ(Observer(a)->Status(), kFPObsControl);
    Observer(a)->controlDeadline = FPPControlNow() - 1;
    task();
    EXPECT_EQ(Observer(a)->Status(), kFPObsGivingUp);
    EXPECT_NE(SendAndAwait(a, 0, kFPServerSetControlStatus, 0), nullptr);
    EXPECT_EQ(Observer(b)->Status(), kFPObsAsking);
}

// The same task pings a client silent past the ping time and closes one
// silent past the close time; a client heard from just now gets neither.
TEST_F(FPControlTest, TimerTaskPingsThenClosesASilentClient) {
    FPSettings& settings = GetFPSettings();
    settings.inactivityOn = 1;
    settings.pingMs = 60000;
    settings.closeMs = 600000;
    Panel& a = OpenPanel();
    auto const task = GetMainEventServices().fppTimerTask;
    ASSERT_NE(task, nullptr);
    task();
    PumpFor(50);
    Step(a.client, [](wire::FPPClient& c) { c.Drain(50); });
    for (wire::FPPFrame const& f : a.client.frames())
        EXPECT_NE(f.OpCode(), uint32_t{kFPServerPing});
    a.conn->lastActivityMs = MilliSecs() - 60100;
    task();
    EXPECT_NE(SendAndAwait(a, 0, kFPServerPing, 0), nullptr);
    EXPECT_FALSE(a.conn->IsClosing());
    a.conn->lastActivityMs = MilliSecs() - 600100;
    task();
    bool closed = false;
    Step(a.client, [&](wire::FPPClient& c) { closed = c.AwaitOp(kFPServerClose, kFPWaitMs) != nullptr; });
    EXPECT_TRUE(closed);
}

// Eight panels watch a VI whose indicator changes two thousand times on a
// thread of its own while control goes round all eight in turn: each
// panel's messages come one after the other, the window acknowledgements
// flow, every panel that ends viewing hears the indicator after its last
// change, and one panel at a time controls the VI.
TEST_F(FPControlTest, EightPanelsFollowAnIndicatorWhileControlGoesRoundThemAll) {
    constexpr int kPanels = 8;
    constexpr int kChanges = 2000;
    // The changing thread waits while a queue holds more than this.
    constexpr int32_t kQueueBound = 100;
    SetLists({"c+*"}, {std::to_string(kNoLimitEntry) + "+*"});
    std::vector<Panel*> panels;
    for (int i = 0; i < kPanels; ++i)
        panels.push_back(&OpenPanel());
    DSHeader* const ds = m_t.ds->Header();
    auto const controllers = [&] {
        std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
        int n = 0;
        for (Panel* p : panels)
            n += Observer(*p)->Status() == kFPObsControl ? 1 : 0;
        return n;
    };
    std::atomic<bool> changed{false};
    // The rotation only expects, so that the thread is always joined.
    std::thread indicator([&] {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(6 * kFPWaitMs);
        for (int n = 0; n < kChanges; ++n) {
            for (Panel* p : panels)
                while (p->conn->writeQueue.Count() > kQueueBound && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
            FPPNotifyDCOUpdate(ds, 0);
        }
        changed = true;
    });
    EXPECT_NE(SendAndAwait(*panels[0], kRequestControl, kFPServerControlRequestReply, kFPControlGranted), nullptr);
    for (int i = 1; i < kPanels; ++i) {
        EXPECT_NE(SendAndAwait(*panels[i], kRequestControl, kFPServerControlRequestReply, kFPControlQueued), nullptr);
        SendOnly(*panels[i - 1], kGiveupControl);
        EXPECT_NE(SendAndAwait(*panels[i], 0, kFPServerControlRequestReply, kFPControlGranted), nullptr) << i;
        EXPECT_EQ(controllers(), 1) << "after the hand-over to panel " << i;
    }
    EXPECT_TRUE(FPPump([&] { return changed.load(); }, 6 * kFPWaitMs));
    indicator.join();
    // A last change once control has gone round, then markers after it,
    // enough for every client to acknowledge its window.
    constexpr int kMarkers = 5;
    FPPNotifyDCOUpdate(ds, 0);
    for (Panel* p : panels)
        for (int m = 0; m < kMarkers; ++m)
            FPPSendVIState(p->conn, p->ref);
    for (int i = 0; i < kPanels; ++i) {
        Panel& p = *panels[static_cast<size_t>(i)];
        Step(p.client, [&](wire::FPPClient& c) {
            int states = 0;
            c.Await([&](wire::FPPFrame const& f) { return f.OpCode() == kFPServerVIState && ++states == kMarkers; },
                    kFPWaitMs);
        });
    }
    EXPECT_TRUE(FPPump([&] {
        for (Panel* p : panels)
            if (p->conn->lastAckedByPeer == 0)
                return false;
        return true;
    })) << "every client acknowledges its window";
    for (int i = 0; i < kPanels; ++i) {
        Panel& p = *panels[static_cast<size_t>(i)];
        std::vector<wire::FPPFrame> const& frames = p.client.frames();
        int updates = 0;
        size_t lastUpdate = 0;
        for (size_t k = 0; k < frames.size(); ++k) {
            if (k > 0) {
                EXPECT_EQ(frames[k].SeqNo(), frames[k - 1].SeqNo() + 1) << "panel " << i << " message " << k;
            }
            if (frames[k].OpCode() == kFPServerDCOUpdate) {
                ++updates;
                lastUpdate = k;
            }
        }
        EXPECT_LE(updates, kChanges + 1) << "panel " << i;
        if (i < kPanels - 1) {
            // A viewer: the last change came before every marker (a late control
            // notice may come between them).
            ASSERT_GT(updates, 0) << "panel " << i;
            int markersAfter = 0;
            for (size_t k = lastUpdate + 1; k < frames.size(); ++k)
                markersAfter += frames[k].OpCode() == kFPServerVIState ? 1 : 0;
            EXPECT_EQ(markersAfter, kMarkers) << "panel " << i;
        }
        EXPECT_TRUE(p.client.IsOpen()) << "panel " << i;
    }
}

}  // namespace ZB_FILE_LOCAL
