// The remote-panel operations on a VI, seen from three wire-kit clients
// whose observers show it: state changes from an execution thread, object
// updates, cleared charts, control passing between clients and the local
// panel, the close of the VI and the run mode a client's panel sets.
#include <cstring>
#include <memory>
#include <thread>

#include "context/support/ContextChain.h"
#include "context/support/TargetTestSupport.h"
#include "data/arrays/ChartHistory.h"
#include "data/arrays/ChartHistoryServices.h"
#include "data/support/DataServicesScope.h"
#include "editor/vistate/VIExecStates.h"
#include "editor/vistate/VIStateNotices.h"
#include "exec/code/VIDebugHooks.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/ExecRunServices.h"
#include "exec/sched/VICodeVIServices.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vihooks/VITestSet.h"
#include "panel/fpdata/FPDataHooks.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/FPObserverWalk.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/connection/FPConnTable.h"
#include "server/remote/frontpanel/panelops/FPPChartExtra.h"
#include "server/remote/frontpanel/panelops/FPPClientDisconnect.h"
#include "server/remote/frontpanel/panelops/FPPControl.h"
#include "server/remote/frontpanel/panelops/FPPVINotices.h"
#include "server/remote/frontpanel/panelops/FPPVIQueries.h"
#include "server/remote/frontpanel/panelops/FPPVIRemotePanelByte.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/SavedTables.h"
#include "support/VITestSupport.h"
#include "server/vis/refs/VIRef.h"
#include "vi/VIExecServices.h"

namespace ZB_FILE_LOCAL {

using wire::FPPClient;
using wire::FPPFrame;

// Shows one VI to three loopback clients and checks which of them hear of an operation on it, and
// who holds control afterwards. Client i has the reference kRefS + i both in its connection's
// record and in its observer, so a frame's reference tells whose panel it was meant for. Tests
// call the notices directly or through the installed hooks, then read frames with Await, or with
// CountBeforeMarker where the exact number matters. Control is kept as a status on the observers,
// including the local panel's, and tests set it directly before they start.
constexpr int kClients = 3;
constexpr uint32_t kRefS = 0x100200;
constexpr uint32_t kRefC = 0x30;

class FPPVIOperationsTest : public FPLoopbackTest {
protected:
    void SetUp() override {
        FPLoopbackTest::SetUp();
        m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x08" "panel.vi"));
        SetLocalFPObserver(m_vi.get(), new LocalFPObserver);
        // The clients' references name the VI, so that its state can be built.
        s_vi = m_vi.get();
        m_savedResolve = GetPanelHooks().resolveVIRef.load();
        // The hook is a plain function pointer, so the lambda can capture nothing and finds the VI
        // through the static s_vi. It resolves 0x100200 to 0x100202 and gives null for other
        // references.
        GetPanelHooks().resolveVIRef.store([](VIReference_t ref) -> VirtualInstrument* {
            return ref >= kRefS && ref < kRefS + kClients ? s_vi : nullptr;
        });
        for (int i = 0; i < kClients; ++i) {
            m_conns[i] = ConnectOpened(m_clients[i]);
            ASSERT_NE(m_conns[i], nullptr);
            Show(m_vi.get(), i);
        }
    }
    void TearDown() override {
        // The hook goes back before s_vi is cleared and the VI destroyed, so it cannot hand out a
        // dead VI.
        GetPanelHooks().resolveVIRef.store(m_savedResolve);
        s_vi = nullptr;
        RemoveAllFPObservers(m_vi.get());
        m_vi.reset();
        FPLoopbackTest::TearDown();
    }

    // The observer lets the VI find its client; the connection's record lets the client's
    // reference be found. Closing a panel is checked on both sides.
    void Show(VirtualInstrument* vi, int i) {
        ASSERT_EQ(AddRemoteFPObserver(vi, m_conns[i], kRefC + i, kRefS + i, 0), mgNoErr);
        ASSERT_EQ(m_conns[i]->AddVIRef(kRefS + i, nullptr, 0), mgNoErr);
    }
    // Gives null once the client's observer is removed, which the tests use as proof that the
    // panel is gone.
    FPObserver* ObserverOf(int i) { return FindRemoteFPObserver(m_vi.get(), m_conns[i]); }
    // The client's frame of the op-code, or one of op-code 0 when none came.
    FPPFrame Await(int i, uint32_t opCode) {
        FPPFrame frame;
        Step(m_clients[i], [&](FPPClient& c) {
            if (FPPFrame const* const f = c.AwaitOp(opCode, kFPWaitMs))
                frame = *f;
        });
        return frame;
    }
    // How many frames of the op-code the client received, once a marker
    // sent after them (19 with a value of its own) arrived.
    int CountBeforeMarker(int i, uint32_t opCode) {
        // Every call uses a new value, so a marker from an earlier call cannot satisfy this wait.
        uint32_t const marker = 0x7000 + ++m_markers;
        EXPECT_EQ(FPPNotifyVIIdle(m_vi.get(), marker), mgNoErr);
        bool arrived = false;
        Step(m_clients[i], [&](FPPClient& c) {
            arrived = c.Await([&](FPPFrame const& f) { return f.OpCode() == kFPServerVIIdle && f.Arg(0) == marker; },
                              kFPWaitMs) != nullptr;
        });
        EXPECT_TRUE(arrived);
        int n = 0;
        // The frames are counted from the start of the connection, not from the last call, so a
        // test that loops compares against a running total.
        for (FPPFrame const& f : m_clients[i].frames())
            n += f.OpCode() == opCode ? 1 : 0;
        return n;
    }

    HookSlotsRestored m_slots;
    saved_tables::SavedTables<GetRTCommandHooks, GetChartHistoryServices> m_tables;
    std::unique_ptr<VirtualInstrument> m_vi;
    FPPClient m_clients[kClients];
    FPServerConnection* m_conns[kClients] = {};
    uint32_t m_markers = 0;
    static inline VirtualInstrument* s_vi = nullptr;
    VirtualInstrument* (*m_savedResolve)(VIReference_t) = nullptr;
};

TEST_F(FPPVIOperationsTest, StateChangesOfARunningVIReachEveryPanelFromAnExecutionThread) {
    // The counter is read first and compared at the end: the notices sent from the other thread
    // must not add to it.
    int32_t const refused = FPOffThreadWrites();
    m_vi->SetExecState(1);
    // The thread is joined before the clients are read, so the three state changes are complete by
    // then.
    std::thread([vi = m_vi.get()] {
        vistate::VIStartRunningTopLevel(vi);
        vistate::VIPause(vi);
        vistate::VISetIdle(vi);
    }).join();
    for (int i = 0; i < kClients; ++i) {
        for (uint32_t const op : {kFPServerVIState, kFPServerVIRunning, kFPServerVIPaused, kFPServerVIIdle}) {
            FPPFrame const f = Await(i, op);
            EXPECT_EQ(f.OpCode(), op) << "client " << i;
            EXPECT_EQ(f.ViRef(), kRefS + i);
        }
    }
    EXPECT_EQ(FPOffThreadWrites(), refused);
}

TEST_F(FPPVIOperationsTest, OnlyVIsOfTypes2And10To13ShowTheirState) {
    struct {
        int16_t type;
        int sent;
    } const cases[] = {{1, 0}, {2, 1}, {4, 0}, {9, 0}, {10, 1}, {11, 1}, {12, 1}, {13, 1}, {14, 0}};
    // A running total, because the count covers earlier rounds too: after types 1, 2, 4, 9 and 10
    // it is 2, and at the end it is 5.
    int expected = 0;
    for (auto const& c : cases) {
        m_vi->SetVIType(c.type);
        SendVINotice(VINotice::kFPPNotifyVIStateChange, m_vi.get());
        expected += c.sent;
        EXPECT_EQ(CountBeforeMarker(0, kFPServerVIState), expected) << "type " << c.type;
    }
    // The type is put back so that TearDown works on a standard VI.
    m_vi->SetVIType(VirtualInstrument::kStandardVI);
}

// The end of the debugging of a VI whose panel was open for running tells
// every panel the VI's state, once: the mark is gone afterwards.
TEST_F(FPPVIOperationsTest, TheEndOfAVIsDebuggingReachesEveryPanel) {
    // The table is saved before InstallVIExecServices fills it, and the saved state returns when
    // the test ends.
    saved_tables::SavedTables<GetExecVIServices> const services;
    InstallVIExecServices();
    m_vi->SetVIInstrState(m_vi->GetVIInstrState() | kVIStatePanelOpenToRun | kVIStateQueuedToRun);
    // With the bits set but debugging not yet ended no state may have been sent, so the later
    // count of 1 belongs to EndVIDebugging.
    for (int i = 0; i < kClients; ++i)
        EXPECT_EQ(CountBeforeMarker(i, kFPServerVIState), 0);
    EndVIDebugging(m_vi.get());
    // The second call finds the bit already cleared and sends nothing, which keeps the count at 1.
    EndVIDebugging(m_vi.get());
    EXPECT_EQ(m_vi->GetVIInstrState() & kVIStatePanelOpenToRun, 0u);
    for (int i = 0; i < kClients; ++i)
        EXPECT_EQ(CountBeforeMarker(i, kFPServerVIState), 1) << "client " << i;
}

// Closing removes both the reference records and the remote observers, while the local panel's
// observer stays.
TEST_F(FPPVIOperationsTest, ClosingTheVISends56ToEachClientAndDropsItsReference) {
    FPPCloseRemotePanels(m_vi.get());
    for (int i = 0; i < kClients; ++i) {
        FPPFrame const f = Await(i, kFPServerClosePanel);
        EXPECT_EQ(f.OpCode(), kFPServerClosePanel) << "client " << i;
        EXPECT_EQ(f.ViRef(), kRefS + i);
        EXPECT_EQ(m_conns[i]->GetOpenVIRefCount(), 0);
        EXPECT_EQ(ObserverOf(i), nullptr);
    }
    EXPECT_FALSE(VIHasRemotePanelObserver(m_vi.get()));
    EXPECT_EQ(FPPHasPanel(m_vi.get()), 0);
    EXPECT_NE(GetLocalFPObserver(m_vi.get()), nullptr);
}

// The reference is on the connection but was never made as a cookie in gVIRefJar. The call returns
// the error and still removes the record, so a failed close leaves nothing behind.
TEST_F(FPPVIOperationsTest, AnUnresolvedClientReferenceGives1026AndIsDropped) {
    EXPECT_EQ(FPPCloseClientVIRef(m_conns[0], kRefS), kFPErrVIRefDoesNotResolve);
    EXPECT_EQ(m_conns[0]->FindVIRefRecListEntryIdx(kRefS), -1);
}

TEST_F(FPPVIOperationsTest, TheVIServersDisconnectClosesOnlyThatClientsPanel) {
    unsigned char const loopback[] = "\x09" "127.0.0.1";
    // The three clients share the loopback address, so the port alone tells them apart.
    int32_t const port = m_conns[1]->port;
    // The result is 0 when a panel was closed and 1 when there was none to close, as with a null
    // VI, port 0 or a repeated call.
    EXPECT_EQ(FPPDisconnectRemoteClient(nullptr, loopback, port), 1);
    EXPECT_EQ(FPPDisconnectRemoteClient(m_vi.get(), loopback, 0), 1) << "no client at port 0";
    // The pair resolves to no object. The disconnect has to drop it all the same, and it reports
    // it.
    ASSERT_EQ(m_conns[1]->ObjRefMapping().AddZBObjRefPair(0x4242, 7), 0);
    ASSERT_EQ(m_conns[1]->ObjRefMapping().NElts(), 1);
    CapturedReports reports;
    EXPECT_EQ(FPPDisconnectRemoteClient(m_vi.get(), loopback, port), 0);
    EXPECT_EQ(Await(1, kFPServerClosePanel).ViRef(), kRefS + 1);
    EXPECT_EQ(ObserverOf(1), nullptr);
    EXPECT_EQ(m_conns[1]->GetOpenVIRefCount(), 0);
    EXPECT_EQ(m_conns[1]->ObjRefMapping().NElts(), 0);
    EXPECT_TRUE(reports.contains("FPPCleanZBObjReferenceInfo: local objRef in gObjRefMapping does not resolve!"));
    EXPECT_NE(ObserverOf(0), nullptr);
    EXPECT_NE(ObserverOf(2), nullptr);
    EXPECT_EQ(FPPDisconnectRemoteClient(m_vi.get(), loopback, port), 1) << "no observer left";
}

// A subpanel's observer removed: the owner's panel on that connection no
// longer names the subpanel's VI, to which it passes its status.
TEST_F(FPPVIOperationsTest, ASubpanelsObserverGoingLeavesItsOwnersPanel) {
    // Declared before the two VIs, so it outlives them; both are made in its context.
    ContextChain chain(NewTarget("RT", "localhost"));
    // Both in memory, as VIs of the context.
    struct InMemory {
        std::unique_ptr<VirtualInstrument> vi;
        InMemory(char const* name, ZBContext* context)
            : vi(NewTestVI(reinterpret_cast<unsigned char const*>(name), context)) {
            // The constructor enters the VI in the test set and the destructor takes it out again,
            // after its observers and before the member frees the VI.
            AddToTestSet(vi.get());
        }
        ~InMemory() {
            RemoveAllFPObservers(vi.get());
            RemoveFromTestSet(vi.get());
        }
    } const owner("\x08" "owner.vi", chain.context), sub("\x06" "sub.vi", chain.context);
    constexpr uint32_t kOwnerRef = 0x200300;
    constexpr uint32_t kSubRef = 0x200301;
    // The owner is shown on two connections but the subpanel on the first only, so the removal has
    // to pick the owner's panel by connection.
    for (FPServerConnection* conn : {m_conns[0], m_conns[1]})
        ASSERT_EQ(AddRemoteFPObserver(owner.vi.get(), conn, 0, kOwnerRef, 0), mgNoErr);
    ASSERT_EQ(AddRemoteFPObserver(sub.vi.get(), m_conns[0], 0, kSubRef, 0), mgNoErr);
    auto* const subObserver = dynamic_cast<RemoteFPObserver*>(FindRemoteFPObserver(sub.vi.get(), m_conns[0]));
    ASSERT_NE(subObserver, nullptr);
    // These two fields make the observer a subpanel's and name its owner, which is how the removal
    // finds the panel to update.
    subObserver->subPanelObserver = 1;
    subObserver->subPanelOwner = owner.vi.get();
    FPObserver* const panel0 = FindRemoteFPObserver(owner.vi.get(), m_conns[0]);
    FPObserver* const panel1 = FindRemoteFPObserver(owner.vi.get(), m_conns[1]);
    ASSERT_EQ(panel0->AddSubPanelVI(sub.vi.get()), mgNoErr);
    ASSERT_EQ(panel1->AddSubPanelVI(sub.vi.get()), mgNoErr);
    FPPRemoveRemoteObserver(sub.vi.get(), m_conns[0], 0, kSubRef, 1);
    EXPECT_EQ(FindRemoteFPObserver(sub.vi.get(), m_conns[0]), nullptr);
    // RemoveSubPanelVI serves as a probe here: 0 says the VI was no longer listed, 1 that it still
    // was and has now been removed.
    EXPECT_EQ(panel0->RemoveSubPanelVI(sub.vi.get()), 0);
    // Another connection's panel keeps its own subpanel.
    EXPECT_EQ(panel1->RemoveSubPanelVI(sub.vi.get()), 1);
}

// Chart 3 with words 11, 12; chart 7 with 21, 22, 23.
UHandle ExtraTable() {
    int16_t const heads[2][2] = {{3, 2}, {7, 3}};
    int32_t const words3[] = {11, 12};
    int32_t const words7[] = {21, 22, 23};
    // Two 4-byte heads and five 4-byte words make 28 bytes. Chart 3 has its head at 0 and words
    // from 4; chart 7 has its head at 12 and words from 16.
    UHandle const h = DSNewHandle(2 * 4 + 5 * 4);
    uint8_t* p = *h;
    std::memcpy(p, heads[0], 4);
    std::memcpy(p + 4, words3, sizeof words3);
    std::memcpy(p + 12, heads[1], 4);
    std::memcpy(p + 16, words7, sizeof words7);
    return h;
}

// Reads word i of chart 7, at byte 16, 20 or 24. It copies the bytes because the handle holds a
// plain byte block.
int32_t Word7(UHandle h, int32_t i) {
    int32_t w;
    std::memcpy(&w, *h + 16 + 4 * i, sizeof w);
    return w;
}

TEST_F(FPPVIOperationsTest, AChartsExtraWordIsClearedOnlyWhereTheTableHoldsIt) {
    // Chart 7 has words 0 to 2. Index 1 turns 22 into 0, index 3 is one past the end and is
    // reported, and an unknown chart or a negative number changes nothing without a report.
    struct {
        int32_t chart;
        int32_t index;
        int32_t cleared;  // the word of chart 7 set to 0, or -1
        bool reported;
    } const cases[] = {{7, 1, 1, false}, {7, 2, 2, false}, {7, 3, -1, true}, {9, 0, -1, false},
                       {-1, 0, -1, false}, {7, -1, -1, false}};
    for (auto const& c : cases) {
        FPVIRefRec* const rec = m_conns[0]->VIRefRecAt(m_conns[0]->FindVIRefRecListEntryIdx(kRefS));
        ASSERT_NE(rec, nullptr);
        DSDisposeHandle(rec->extra);
        // Every case gets a fresh table, after the old one is disposed, so a word cleared earlier
        // cannot pass for the result of this case.
        rec->extra = ExtraTable();
        // This counts the charts in the table, not their words.
        rec->extraCount = 2;
        CapturedReports reports;
        FPPClearChartExtraInfo(m_vi.get(), c.chart, c.index);
        // All three words are compared, so a clear that hits a neighbour of the intended word
        // fails as well.
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Word7(rec->extra, i), i == c.cleared ? 0 : 21 + i) << c.chart << " " << c.index;
        EXPECT_EQ(reports.contains("FPServerConnection::ClearChartExtraInfo: couldn't find chart in ExtraDCOInfoTable."),
                  c.reported)
            << c.chart << " " << c.index;
    }
}

TEST_F(FPPVIOperationsTest, ControlPassesToTheClientThatAskedThenBackToTheLocalPanel) {
    FPObserver* const local = GetLocalFPObserver(m_vi.get());
    local->SetFPObserverStatus(kFPObsNoControl);
    // Client 0 controls, client 1 asks and client 2 does neither, so the grant has one possible
    // receiver.
    ObserverOf(0)->SetFPObserverStatus(kFPObsControl);
    ObserverOf(1)->SetFPObserverStatus(kFPObsAsking);
    EXPECT_EQ(FPPFindNextControlRequester(m_vi.get()), ObserverOf(1));
    EXPECT_TRUE(FPPHasControlRequest(m_vi.get()));
    EXPECT_FALSE(FPPIsLocallyControlled(m_vi.get()));

    // Removing the controlling observer does three things: client 0 is told it lost control,
    // client 1 becomes the controller, and client 1 is sent the reply that says so.
    FPPRemoveRemoteObserver(m_vi.get(), m_conns[0], 0, kRefS, 1);
    EXPECT_EQ(Await(0, kFPServerControlRevoked).OpCode(), kFPServerControlRevoked);
    FPPFrame const granted = Await(1, kFPServerControlRequestReply);
    EXPECT_EQ(granted.Arg(0), 2u);
    EXPECT_EQ(granted.Arg(1), 0u);
    EXPECT_EQ(granted.ViRef(), kRefS + 1);
    EXPECT_EQ(ObserverOf(1)->Status(), kFPObsControl);
    // The local panel must not take control while a client is still asking for it.
    EXPECT_EQ(local->Status(), kFPObsNoControl);
    Connection* conn = nullptr;
    // The search gives both the observer and, through the pointer, its connection.
    EXPECT_EQ(FindControllingRemoteObserver(m_vi.get(), &conn), ObserverOf(1));
    EXPECT_EQ(conn, m_conns[1]);

    // Nobody else asks: the local panel takes control back.
    FPPRemoveRemoteObserver(m_vi.get(), m_conns[1], kRefC + 1, kRefS + 1, 1);
    // Control that falls back for want of another requester is kFPObsDefaultControl, while a
    // release by the host gives kFPObsControl.
    EXPECT_EQ(local->Status(), kFPObsDefaultControl);
    EXPECT_TRUE(FPPIsLocallyControlled(m_vi.get()));
    // Client 2 never asked, so neither hand-over may send it a reply.
    EXPECT_EQ(CountBeforeMarker(2, kFPServerControlRequestReply), 0);
}

TEST_F(FPPVIOperationsTest, WhenTheControllingClientGoesControlPassesToTheClientThatAsked) {
    ASSERT_EQ(VIServerRefsStart(), mgNoErr);
    // A closing connection looks up its VIs by reference, so this test needs a real cookie in the
    // jar in place of the fixture's made-up numbers.
    VIRef held{};
    held.flags = kViroStatic;
    held.vi = m_vi.get();
    VIReference_t const ref = gVIRefJar.NewCookie(&held);
    ASSERT_NE(ref, 0u);
    // Client 0's panel is taken away and shown again under the cookie, so that its observer and
    // its record both name a reference the jar can resolve.
    FPPRemoveRemoteObserver(m_vi.get(), m_conns[0], 0, kRefS, 0);
    ASSERT_EQ(AddRemoteFPObserver(m_vi.get(), m_conns[0], 0, ref, 0), mgNoErr);
    ASSERT_EQ(m_conns[0]->AddVIRef(ref, nullptr, 0), mgNoErr);
    GetLocalFPObserver(m_vi.get())->SetFPObserverStatus(kFPObsNoControl);
    ObserverOf(0)->SetFPObserverStatus(kFPObsControl);
    ObserverOf(1)->SetFPObserverStatus(kFPObsAsking);
    // The closing connection finds its VIs as the VI server's start-up lets it.
    auto const savedResolve = GetPanelHooks().resolveVIRef.load();
    // The fixture's own hook knows only its three fixed numbers and would give null for the
    // cookie.
    GetPanelHooks().resolveVIRef.store([](VIReference_t cookie) -> VirtualInstrument* {
        VIRef* const record = ResolveVIRef(cookie);
        return record ? record->vi : nullptr;
    });
    m_conns[0]->CloseNow(mgArgErr);
    // The fixture's hook returns before the cookie is disposed and the references stop, so later
    // look-ups no longer go to the jar.
    GetPanelHooks().resolveVIRef.store(savedResolve);
    EXPECT_EQ(ObserverOf(0), nullptr);
    // Nobody removed the observer by hand here: closing the connection alone passed control on and
    // sent the reply.
    EXPECT_EQ(ObserverOf(1)->Status(), kFPObsControl);
    EXPECT_EQ(Await(1, kFPServerControlRequestReply).Arg(0), 2u);
    gVIRefJar.DisposeCookie(ref);
    VIServerRefsStop();
}

TEST_F(FPPVIOperationsTest, TheHostsReleaseTakesControlFromTheClientForTheLocalPanel) {
    FPObserver* const local = GetLocalFPObserver(m_vi.get());
    local->SetFPObserverStatus(kFPObsNoControl);
    ObserverOf(2)->SetFPObserverStatus(kFPObsControl);
    // The hook is checked first because it is called through a pointer that start-up has to have
    // installed.
    ASSERT_NE(GetRTCommandHooks().releaseControl, nullptr);
    GetRTCommandHooks().releaseControl(m_vi.get(), 1, 1);
    EXPECT_EQ(Await(2, kFPServerControlRevoked).ViRef(), kRefS + 2);
    EXPECT_EQ(ObserverOf(2)->Status(), kFPObsNoControl);
    EXPECT_EQ(local->Status(), kFPObsControl);
    // The local panel holding control, a second release does nothing.
    GetRTCommandHooks().releaseControl(m_vi.get(), 0, 1);
    // The status is unchanged after the second call, so a repeated release is harmless to the
    // local panel.
    EXPECT_EQ(local->Status(), kFPObsControl);
}

TEST_F(FPPVIOperationsTest, APanelSideChangeReachesEachPanelNotHoldingControlOnce) {
    ObserverOf(0)->SetFPObserverStatus(kFPObsControl);
    // The data space header is otherwise zero; the notice gets its VI from this one field.
    DSHeader ds{};
    ds.vi = m_vi.get();
    auto const updated = gFPDataHooks.fppObjectUpdated.load();
    ASSERT_NE(updated, nullptr);
    updated(&ds, 5);
    // Client 0 holds control and so is where the change came from; sending it back would only echo
    // its own value.
    EXPECT_EQ(CountBeforeMarker(0, kFPServerDCOUpdate), 0) << "the controller made the change";
    for (int i = 1; i < kClients; ++i) {
        EXPECT_EQ(CountBeforeMarker(i, kFPServerDCOUpdate), 1);
        EXPECT_EQ(Await(i, kFPServerDCOUpdate).Arg(0), 5u);
    }
}

// A value the diagram wrote reaches the panel: the controlling client sees
// it as well as the others.
TEST_F(FPPVIOperationsTest, ADiagramValueShownOnThePanelReachesEveryClientOnce) {
    ObserverOf(0)->SetFPObserverStatus(kFPObsControl);
    DSHeader ds{};
    ds.vi = m_vi.get();
    // A different hook from the one for panel-side changes: this one does not leave out the
    // controlling client.
    auto const changed = gFPDataHooks.fppObjectChanged.load();
    ASSERT_NE(changed, nullptr);
    changed(&ds, 7);
    for (int i = 0; i < kClients; ++i) {
        EXPECT_EQ(CountBeforeMarker(i, kFPServerDCOUpdate), 1) << "client " << i;
        FPPFrame const f = Await(i, kFPServerDCOUpdate);
        EXPECT_EQ(f.Arg(0), 7u);
        EXPECT_EQ(f.ViRef(), kRefS + i);
    }
}

// A debugging client's connection is sent a diagram value only for a probe
// or a standard VI: the send to its connection, closed here, shows whether
// it was tried.
TEST_F(FPPVIOperationsTest, ADebuggingClientGetsADiagramValueOnlyForAProbeOrAStandardVI) {
    // The connection was never opened, so a send to it fails. An error from the notice therefore
    // means that the send was tried, and mgNoErr that it was skipped.
    std::unique_ptr<FPServerConnection> debugging(
        NewFPServerConnection(reinterpret_cast<unsigned char const*>("\x01" "d"), 0x7F000001, 1, 0, true));
    ASSERT_NE(debugging, nullptr);
    ASSERT_EQ(AddRemoteFPObserver(m_vi.get(), debugging.get(), 0, kRefS, 0), mgNoErr);
    DSHeader ds{};
    ds.vi = m_vi.get();
    struct {
        int16_t type;
        bool tried;
    } const cases[] = {{1, true}, {2, true}, {4, false}, {10, false}, {13, false}};
    for (auto const& c : cases) {
        m_vi->SetVIType(c.type);
        EXPECT_EQ(FPPNotifyDCOChanged(&ds, 1) != mgNoErr, c.tried) << "type " << c.type;
    }
    m_vi->SetVIType(VirtualInstrument::kStandardVI);
    {
        // The unlinked observer is handed back and deleted here. It is matched by its connection
        // so that the three clients' observers stay.
        std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
        delete UnlinkFPObserver(m_vi.get(), [&](FPObserver* o) { return o->GetConnection() == debugging.get(); });
    }
    // The connection closes only after the observer that refers to it is gone.
    debugging->CloseSelf(0);
}

// The run-state notices reach a debugging client's connection only for a
// data space with its remote-panel byte set (a panel client's clone): the
// send to its connection, closed here, shows whether it was tried.
TEST_F(FPPVIOperationsTest, ADebuggingClientGetsTheRunStateNoticesOnlyOfADataSpaceWithTheRemotePanelByte) {
    std::unique_ptr<FPServerConnection> debugging(
        NewFPServerConnection(reinterpret_cast<unsigned char const*>("\x01" "d"), 0x7F000001, 1, 0, true));
    ASSERT_NE(debugging, nullptr);
    ASSERT_EQ(AddRemoteFPObserver(m_vi.get(), debugging.get(), 0, kRefS, 0), mgNoErr);
    DataServicesScope const services;
    // One entry for the DSInfo is enough, since the test needs the data space only to carry the
    // byte.
    std::unique_ptr<DSTM> const map = MapOf({{SizedBlock(sizeof(DSInfo)), 0}});
    MgErr err = 1;
    OwnedDataSpace ds(DataSpace::CreateDefault(&err, m_vi.get(), 8, 0, map.get()));
    ASSERT_EQ(err, mgNoErr);
    m_vi->SetDataBlock(ds.get());
    VirtualInstrument* const vi = m_vi.get();
    // The closing 0 shows that clearing the byte stops the notices again, not merely that they
    // start out off.
    for (uint8_t const byte : {0, 1, 0}) {
        FPPSetRemotePanelByte(ds.get(), byte);
        bool const tried = byte != 0;
        EXPECT_EQ(FPPNotifyVIRunning(vi) != mgNoErr, tried) << int{byte};
        EXPECT_EQ(FPPNotifyVIIdle(vi, 1) != mgNoErr, tried) << int{byte};
        EXPECT_EQ(FPPNotifyVIStateReset(vi) != mgNoErr, tried) << int{byte};
        EXPECT_EQ(FPPNotifyVIPaused(vi, 1) != mgNoErr, tried) << int{byte};
    }
    // The byte was set for this data space, so it is forgotten while the data space still exists.
    FPPForgetRemotePanelByte(ds.get());
    // The data space is local to the test while the VI lives until TearDown, so the VI has to let
    // go of it here.
    m_vi->SetDataBlock(nullptr);
    {
        std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
        delete UnlinkFPObserver(m_vi.get(), [&](FPObserver* o) { return o->GetConnection() == debugging.get(); });
    }
    debugging->CloseSelf(0);
}

// The host set the VI bad: every panel hears its state was reset.
TEST_F(FPPVIOperationsTest, TheHostsBadStateReachesEveryPanelAsAReset) {
    // One client holds control to show that a reset, unlike a panel-side change, is sent to the
    // controller too.
    ObserverOf(1)->SetFPObserverStatus(kFPObsControl);
    auto const reset = GetRTCommandHooks().panelsStateReset;
    ASSERT_NE(reset, nullptr);
    reset(m_vi.get());
    for (int i = 0; i < kClients; ++i) {
        EXPECT_EQ(CountBeforeMarker(i, kFPServerVIStateReset), 1) << "client " << i;
        EXPECT_EQ(Await(i, kFPServerVIStateReset).ViRef(), kRefS + i);
    }
}

TEST_F(FPPVIOperationsTest, AClearedChartHistoryReachesEveryPanel) {
    // The ring starts out with content, so a total of 0 afterwards shows that the reset emptied it
    // as well as telling the clients.
    ChartHistoryRing ring{4, 2, 1, nullptr};
    ResetChartHistory(nullptr, nullptr, m_vi.get(), &ring, 3, 4);
    EXPECT_EQ(ring.total, 0);
    for (int i = 0; i < kClients; ++i) {
        FPPFrame const f = Await(i, kFPClearChartHistory);
        EXPECT_EQ(f.ViRef(), kRefS + i);
        EXPECT_EQ(f.Arg(0), 3u);
        EXPECT_EQ(f.Arg(1), 4u);
    }
}

TEST_F(FPPVIOperationsTest, TheRunModeOfAClientsPanelIsRestoredOnTheVIAndItsOriginal) {
    std::unique_ptr<VirtualInstrument> original = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "o.vi"));
    std::unique_ptr<VirtualInstrument> clone = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "c.vi"));
    // The flag and the source together make this VI a clone, which is how the run mode reaches the
    // original.
    clone->SetVIFlags3(clone->GetVIFlags3() | VirtualInstrument::kCloneFlag);
    clone->SetCloneSource(original.get());
    for (VirtualInstrument* vi : {original.get(), clone.get()}) {
        SetLocalFPObserver(vi, new LocalFPObserver);
        vi->SetExecState(1);
        // Both VIs start in edit mode, so there is a mode to leave now and to restore later.
        vi->SetVIInstrState(kInstrEditMode);
    }
    // Called on the clone only, it takes the clone and its original out of edit mode.
    FPPSetRemoteRunMode(m_conns[0], clone.get());
    for (VirtualInstrument* vi : {original.get(), clone.get()})
        EXPECT_EQ(vi->GetVIInstrState() & kInstrEditMode, 0u);
    ASSERT_EQ(AddRemoteFPObserver(clone.get(), m_conns[0], 0, kRefS + 9, 0), mgNoErr);
    // Removing the client's observer from the clone ends its run mode and puts edit mode back on
    // both VIs.
    FPPRemoveRemoteObserver(clone.get(), m_conns[0], 0, kRefS + 9, 1);
    for (VirtualInstrument* vi : {original.get(), clone.get()}) {
        EXPECT_NE(vi->GetVIInstrState() & kInstrEditMode, 0u);
        RemoveAllFPObservers(vi);
    }
    // The link to the original is cut before either VI is destroyed.
    clone->SetCloneSource(nullptr);
    clone->SetVIFlags3(clone->GetVIFlags3() & ~VirtualInstrument::kCloneFlag);
}

TEST_F(FPPVIOperationsTest, TheFlagBitsDecideWhoServesTheVI) {
    VirtualInstrument* const vi = m_vi.get();
    // With neither flag set, the three clients make the VI a served one. Each flag is then set
    // alone and cleared again, so the two effects do not mix.
    EXPECT_TRUE(VIHasOwnRemotePanelObserver(vi));
    EXPECT_TRUE(gExecRunHooks.fppKeepsPanel.load()(vi));
    vi->SetVIFlags2(vi->GetVIFlags2() | kVIRemotePanelClient);
    EXPECT_TRUE(VICodeRemotePanelClient(vi));
    EXPECT_FALSE(VIHasOwnRemotePanelObserver(vi));
    // The clients' observers are still attached; the flag alone hides them from the search for a
    // controller.
    EXPECT_EQ(FindControllingRemoteObserver(vi, nullptr), nullptr);
    vi->SetVIFlags2(vi->GetVIFlags2() & ~kVIRemotePanelClient);
    vi->SetVIFlags3(vi->GetVIFlags3() | VirtualInstrument::kRemoteVI);
    EXPECT_TRUE(VIIsRemotelyExecuted(vi));
    EXPECT_FALSE(VIHasAnyRemotePanelObserver(vi));
    // A remotely executed VI counts neither as having remote observers nor as locally controlled,
    // so the two answers are not opposites.
    EXPECT_FALSE(FPPIsLocallyControlled(vi));
    vi->SetVIFlags3(vi->GetVIFlags3() & ~VirtualInstrument::kRemoteVI);
    // Null is a valid argument for these two queries and gives false.
    EXPECT_FALSE(VIIsRemotePanelClient(nullptr));
    EXPECT_FALSE(VIHasAnyRemotePanelObserver(nullptr));
}

TEST_F(FPPVIOperationsTest, ActivityOfAClientVIWithoutAConnectionIsReportedAndStaysLocal) {
    std::unique_ptr<VirtualInstrument> vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x04" "a.vi"));
    // The flag marks the VI as a client's, but its only observer is the local one, so there is no
    // connection to send the activity on.
    vi->SetVIFlags2(kVIRemotePanelClient);
    SetLocalFPObserver(vi.get(), new LocalFPObserver);
    CapturedReports reports;
    EXPECT_FALSE(gFPDataHooks.fppSendActivity.load()(vi.get()));
    EXPECT_TRUE(reports.contains("FPPSendSignalFPActivity: could not find FPConnection"));
    EXPECT_EQ(reports.last().level, kDWarnInternal);
    // The fixture's VI lacks the client flag, so the hook answers false for it as well, although
    // it has three connections.
    EXPECT_FALSE(gFPDataHooks.fppSendActivity.load()(m_vi.get())) << "a served VI's activity stays local";
    RemoveAllFPObservers(vi.get());
}

}  // namespace ZB_FILE_LOCAL
