// A subVI whose panel opens while it runs, called by a VI that a wire-kit
// client controls: the panel opens on that client and the call waits for
// the client's acknowledgement; closing it waits likewise. A debugging
// client that controls the panel is sent its values and the request to
// open it. Answers for ids
// the connection does not hold change nothing, and a client that goes
// away does not hold the call.
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

#include "context/support/ContextChain.h"
#include "data/support/DataServicesScope.h"
#include "editor/base/MainEventServices.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/RunQueue.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "platform/HostRootSandbox.h"
#include "server/net/FPConnWriteQueElm.h"
#include "server/panel/FPAsyncRef.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/panelops/FPPDialogSubVIPanels.h"
#include "server/remote/frontpanel/FPTestVI.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/dispatch/ZBObjRef.h"
#include "server/vis/refs/VIRef.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/PathTestSupport.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/support/EngineTDServices.h"

namespace ZB_FILE_LOCAL {

using wire::FPPClient;
using wire::FPPFrame;

// Calls the suspend and resume hooks for a subVI's panel over a loopback connection, then checks
// the resume flag, the element's state and the frames the client receives. The fixture gives the
// client control of the caller only, so a suspend has to find the client through the caller. Where
// the hook answers 0, the element waits, and a later count of 1 in the fixture's own run queue
// shows that the call was resumed. The id in a frame's first argument ties the client's
// acknowledgement to the waiting request.
constexpr uint32_t kOpenSubVI = 42;
constexpr uint32_t kSubVIDownloadAck = 39;
constexpr uint32_t kCloseSubVI = 37;
constexpr uint32_t kCloseSubVIAck = 38;
constexpr uint32_t kSubVINotShown = 92;
constexpr uint32_t kSetControlStatus = 35;
constexpr uint32_t kDbgOpenSubVIPanel = 90;

class FPPDialogSubVIPanelsTest : public FPLoopbackTest {
protected:
    void SetUp() override {
        FPLoopbackTest::SetUp();
        ASSERT_EQ(InitTDTable(), mgNoErr);
        ASSERT_EQ(VIServerRefsStart(), mgNoErr);
        // The table is copied before InstallVIServerServices runs, so TearDown can write back the
        // state from before the test.
        m_events = GetMainEventServices();
        InstallVIServerServices();
        ASSERT_EQ(InitPrEQ(&m_rq, 0), mgNoErr);
        // The element's owner is this context, so a resumed element lands in m_rq, where Queued()
        // sees it.
        m_context.runQueue = &m_rq;
        m_chain = std::make_unique<ContextChain>(NewTarget("RT", "localhost"));
        // The names are Pascal strings with a length byte, 9 for caller.vi. The literal is split
        // because a hex escape would otherwise take the following c and a as further digits.
        m_caller.Make("\x09" "caller.vi", m_chain->context);
        m_sub.Make("\x06" "sub.vi", m_chain->context);
        // A fatal assertion inside a helper returns only from that helper, so it is checked here
        // before m_sub.vi is used.
        if (HasFatalFailure())
            return;
        // State 1 makes the subVI count as running; with 0 the suspend hook opens nothing.
        m_sub.vi->SetExecState(1);
        // The panel's image is read from the VI's file.
        std::filesystem::create_directories(m_box.Host("/c"));
        // The stream is a temporary, so the bytes are written and the file is closed by the end of
        // this statement.
        std::ofstream(m_box.Host("/c/sub.vi"), std::ios::binary) << "RSRC sub";
        m_path = Owned(0, {"c", "sub.vi"});
        m_sub.vi->SetVIPath(m_path.get());
        // Its caller holds the running subVI in memory.
        SetPurgeability(m_sub.vi.get(), 0);
        m_call.ds = m_caller.ds->Header();
        // This links the subVI to its caller: its entry's owner is m_call, whose data space is the
        // caller's.
        m_sub.ds->Header()->viEntry.owner = &m_call;
        m_element.owner = &m_context;
        m_element.ds = m_sub.ds->Header();
        m_element.state = 1;
        m_conn = ConnectOpened(m_client);
        ASSERT_NE(m_conn, nullptr);
        ASSERT_EQ(AddRemoteFPObserver(m_caller.vi.get(), m_conn, 1, 1, 0), mgNoErr);
        FindRemoteFPObserver(m_caller.vi.get(), m_conn)->SetFPObserverStatus(kFPObsControl);
    }
    // This also runs when SetUp stopped at a failed assertion, hence the null checks on the
    // subVI's data space and on both VIs.
    void TearDown() override {
        m_client.Close();
        FPLoopbackTest::TearDown();
        // A resumed call leaves the element in the queue. It is a member of the fixture, so it is
        // taken out before the queue is disposed.
        RemExecQ(&m_rq, &m_element);
        DisposePrEQ(&m_rq);
        if (m_sub.ds)
            m_sub.ds->Header()->viEntry.owner = nullptr;
        if (m_sub.vi) {
            SetPurgeability(m_sub.vi.get(), 1);
            // The VI was given a raw pointer to m_path, so it is cleared before the path is freed.
            m_sub.vi->SetVIPath(nullptr);
        }
        m_path.reset();
        for (FPTestVI* t : {&m_caller, &m_sub}) {
            if (t->vi)
                RemoveAllFPObservers(t->vi.get());
            t->Drop();
        }
        // Both VIs were made in the chain's context, so the chain goes only after they are
        // dropped.
        m_chain.reset();
        GetMainEventServices() = m_events;
        VIServerRefsStop();
        DisposeTDTable();
    }
    int32_t Queued() const { return m_rq.runQ->count; }
    // A time-out returns the default-constructed frame, so a test compares the op-code to learn
    // whether the message came.
    FPPFrame Await(uint32_t op) {
        FPPFrame frame;
        Step(m_client, [&](FPPClient& c) {
            if (FPPFrame const* f = c.AwaitOp(op, kFPWaitMs))
                frame = *f;
        });
        return frame;
    }
    void ClientSends(uint32_t op, std::vector<uint32_t> const& args, uint32_t viRef) {
        // The count is read before the send. Read afterwards, it could already include this
        // message, and the wait would be for a second one.
        size_t const before = m_conn->receivedMsgs.size();
        Step(m_client, [&](FPPClient& c) { c.Send(op, args, {}, 0, viRef); });
        EXPECT_TRUE(FPPump([&] { return m_conn->receivedMsgs.size() > before; }));
    }
    int32_t Suspend() {
        // Starting at 1 means that a 0 can come only from the hook: 0 says the element waits, 1
        // says the call runs on.
        int32_t resume = 1;
        GetMainEventServices().fppSuspendForDialog(m_sub.vi.get(), m_caller.vi.get(), &m_element, 1, &resume);
        return resume;
    }
    int32_t Resume() {
        int32_t resume = 1;
        GetMainEventServices().fppResumeFromDialog(m_sub.vi.get(), &m_element, &resume);
        return resume;
    }
    // The client shows the subVI's panel under the reference, controlling it
    // or not.
    void Show(VIReference_t ref, bool controls) {
        // The connection's record and the VI's observer carry the same reference. Closing the
        // panel has to remove both.
        ASSERT_EQ(m_conn->AddVIRef(ref, nullptr, 0), mgNoErr);
        ASSERT_EQ(AddRemoteFPObserver(m_sub.vi.get(), m_conn, 0, static_cast<int32_t>(ref), 0), mgNoErr);
        if (controls)
            FindRemoteFPObserver(m_sub.vi.get(), m_conn)->SetFPObserverStatus(kFPObsControl);
    }
    bool SubShownOnClient() {
        // The list is searched under its lock, which is recursive, so a thread that already holds
        // it does not block itself.
        std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
        return FindRemoteFPObserver(m_sub.vi.get(), m_conn) != nullptr;
    }

    // Declared first and therefore destroyed last, after the members that may use its files.
    HostRootSandbox m_box;
    OwnedPath m_path;
    HookSlotsRestored const m_hooks;
    MainEventServices m_events;
    DataServicesScope m_dataServices;
    EngineTDServices m_tdServices;
    PrEQ m_rq;
    ExecContext m_context{};
    QElement m_element{};
    QElement m_call{};
    std::unique_ptr<ContextChain> m_chain;
    FPTestVI m_caller;
    FPTestVI m_sub;
    FPPClient m_client;
    FPServerConnection* m_conn = nullptr;
};

// The whole round trip: suspend, open request, an answer with a wrong id, then the right one. Only
// the right id puts the element back in the queue.
TEST_F(FPPDialogSubVIPanelsTest, TheSubVIPanelOpensOnTheControllingClientAndItsAcknowledgementResumesTheCall) {
    EXPECT_EQ(Suspend(), 0);
    EXPECT_EQ(m_element.state, kQElementWaitsForRemotePanel);
    EXPECT_EQ(Queued(), 0);
    FPPFrame const f = Await(kOpenSubVI);
    ASSERT_EQ(f.OpCode(), kOpenSubVI);
    uint32_t const id = f.Arg(0);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(f.Arg(1), 1u);  // the call waits
    // SetUp adds an observer for the caller but no reference record, so the record at index 0 is
    // the one the suspend made for the subVI.
    FPVIRefRec const* const rec = m_conn->VIRefRecAt(0);
    ASSERT_NE(rec, nullptr);
    VIReference_t const ref = rec->ref;
    // An answer for an id the connection does not hold changes nothing.
    ClientSends(kSubVIDownloadAck, {id + 1}, ref);
    EXPECT_EQ(Queued(), 0);
    ClientSends(kSubVIDownloadAck, {id}, ref);
    EXPECT_TRUE(FPPump([&] { return Queued() == 1; }));
    // The answered request has left the pending list, so a repeated answer would find nothing to
    // finish.
    EXPECT_EQ(m_conn->AsyncRefs().Count(), 0);
    EXPECT_TRUE(SubShownOnClient());
}

TEST_F(FPPDialogSubVIPanelsTest, AClientThatGoesAwayDoesNotHoldTheCall) {
    Show(77, true);
    EXPECT_EQ(Resume(), 0);
    // Waiting for the frame first proves that the request had gone out and was unanswered when the
    // client closes.
    ASSERT_EQ(Await(kCloseSubVI).OpCode(), kCloseSubVI);
    EXPECT_EQ(Queued(), 0);
    m_client.Close();
    EXPECT_TRUE(FPPump([&] { return Queued() == 1; }));
}

// Neither call may make the element wait: resume stays 1 and the element's state stays 1
// throughout. The execution state is still 0 when the clone flag is added.
TEST_F(FPPDialogSubVIPanelsTest, AnIdleOrCloneSubVIIsNotOpenedAndTheCallRunsOn) {
    m_sub.vi->SetExecState(0);
    EXPECT_EQ(Suspend(), 1);
    EXPECT_EQ(m_conn->VIRefRecAt(0), nullptr);
    m_sub.vi->SetVIFlags3(m_sub.vi->GetVIFlags3() | VirtualInstrument::kCloneFlag);
    EXPECT_EQ(Suspend(), 1);
    EXPECT_EQ(Await(kSubVINotShown).OpCode(), kSubVINotShown);
    m_sub.vi->SetVIFlags3(m_sub.vi->GetVIFlags3() & ~VirtualInstrument::kCloneFlag);
    EXPECT_EQ(m_element.state, 1);
}

// A debugging client that controls the subVI's panel already is sent every
// object value of it, then the request to open it with the reference that
// the answer finishes; the call waits for it, here until the message is
// dropped.
TEST_F(FPPDialogSubVIPanelsTest, ADebuggingClientControllingThePanelGetsItsValuesThenTheOpenRequest) {
    // This connection lives on the stack and has no client behind it, so the test itself drains
    // its write queue.
    FPServerConnection debugger(reinterpret_cast<unsigned char const*>("\x01" "d"), 0x7F000001, 2, 0, true);
    // Still connecting: its messages stay queued for the test to take.
    debugger.state = kConnConnecting;
    ASSERT_EQ(AddRemoteFPObserver(m_sub.vi.get(), &debugger, 0, 78, 0), mgNoErr);
    FindRemoteFPObserver(m_sub.vi.get(), &debugger)->SetFPObserverStatus(kFPObsControl);
    // The count is raised for this one call: 2 yields a value message for index 0 and one for
    // index 1.
    m_sub.ds->Header()->dcoCount = 2;
    int32_t resume = 1;
    EXPECT_EQ(FPPSendOpenSubVIMsgToController(m_sub.vi.get(), &debugger, &m_element, 1, &resume), mgNoErr);
    m_sub.ds->Header()->dcoCount = 0;
    EXPECT_EQ(resume, 0);
    EXPECT_EQ(m_element.state, kQElementWaitsForRemotePanel);
    struct Sent {
        uint32_t op;
        uint32_t ref;
        uintptr_t p0;
        uintptr_t p1;
        bool operator==(Sent const&) const = default;
    };
    std::vector<Sent> sent;
    std::vector<ConnWriteQueElm*> queued;
    while (ConnWriteQueElm* const elm = debugger.writeQueue.Dequeue()) {
        FPMsgInfo const& msg = static_cast<FPConnWriteQueElm*>(elm)->Msg();
        // The open request's first parameter is a reference whose value is not known beforehand.
        // It is recorded as 0 for the comparison, and the next line checks that it is not 0.
        sent.push_back({msg.opCode, msg.viRefS, msg.opCode == kDbgOpenSubVIPanel ? 0 : msg.params[0], msg.params[1]});
        EXPECT_TRUE(msg.opCode != kDbgOpenSubVIPanel || msg.params[0] != 0);
        // The elements are kept, not deleted here, because deleting the open request resumes the
        // call and the queue must first be seen empty.
        queued.push_back(elm);
    }
    EXPECT_EQ(sent, (std::vector<Sent>{
                        {kFPServerDCOUpdate, 78, 0, 0}, {kFPServerDCOUpdate, 78, 1, 0}, {kDbgOpenSubVIPanel, 78, 0, 1}}));
    EXPECT_EQ(Queued(), 0);
    for (ConnWriteQueElm* const elm : queued)
        elm->DeleteSelf();
    EXPECT_EQ(Queued(), 1);
    // The observer refers to the connection on the stack. TearDown would remove it too late, after
    // the connection is gone.
    RemoveAllFPObservers(m_sub.vi.get());
    debugger.state = kConnClosed;
}

// A panel already on the client needs no open request: the suspend raises its status to control
// and lets the call run on.
TEST_F(FPPDialogSubVIPanelsTest, APanelTheClientShowsWithoutControlIsGivenControl) {
    Show(77, false);
    EXPECT_EQ(Suspend(), 1);
    FPPFrame const f = Await(kSetControlStatus);
    EXPECT_EQ(f.Arg(0), static_cast<uint32_t>(kFPObsControl));
    EXPECT_EQ(FindRemoteFPObserver(m_sub.vi.get(), m_conn)->Status(), kFPObsControl);
}

// The observer and the reference go at once, before the client answers; only the call itself waits
// for the acknowledgement.
TEST_F(FPPDialogSubVIPanelsTest, ClosingAControlledPanelWaitsForTheClientsAcknowledgement) {
    Show(77, true);
    EXPECT_EQ(Resume(), 0);
    EXPECT_FALSE(SubShownOnClient());
    EXPECT_EQ(m_conn->FindVIRefRecListEntryIdx(77), -1);
    FPPFrame const f = Await(kCloseSubVI);
    ASSERT_EQ(f.OpCode(), kCloseSubVI);
    uint32_t const id = f.Arg(0);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(Queued(), 0);
    // The answer carries reference 0 because the panel's reference is already dropped; the id
    // alone finds the request.
    ClientSends(kCloseSubVIAck, {id + 1}, 0);
    EXPECT_EQ(Queued(), 0);
    ClientSends(kCloseSubVIAck, {id}, 0);
    EXPECT_TRUE(FPPump([&] { return Queued() == 1; }));
}

TEST_F(FPPDialogSubVIPanelsTest, ClosingAPanelWithoutControlLetsTheCallRunOn) {
    Show(77, false);
    EXPECT_EQ(Resume(), 1);
    FPPFrame const f = Await(kCloseSubVI);
    ASSERT_EQ(f.OpCode(), kCloseSubVI);
    // Id 0 marks a close that expects no acknowledgement; a controlled panel's close carries a
    // nonzero id.
    EXPECT_EQ(f.Arg(0), 0u);
    EXPECT_FALSE(SubShownOnClient());
    int32_t resume = 1;
    EXPECT_EQ(FPPSendCloseSubVIMsgToController(m_sub.vi.get(), nullptr, &resume), mgNoErr);
    EXPECT_EQ(resume, 0);  // nothing to queue without an element
}

// Of three pairs only the caller's survives. The subVI's is dropped because its panel closes, and
// 0x4242 because it resolves to nothing, which is also reported.
TEST_F(FPPDialogSubVIPanelsTest, ClosingThePanelDropsTheClientsObjectReferencesOfTheSubVIOnly) {
    ASSERT_EQ(ZBObjRefJarStart(), mgNoErr);
    ZBObjRef* ofSub = nullptr;
    ZBObjRef* ofCaller = nullptr;
    ASSERT_EQ(NewZBObjRef(m_sub.vi.get(), 5, 22, 0, -1, ZBObjSubKindEnum{}, &ofSub, 0), mgNoErr);
    ASSERT_EQ(NewZBObjRef(m_caller.vi.get(), 6, 22, 0, -1, ZBObjSubKindEnum{}, &ofCaller, 0), mgNoErr);
    RZBObjectReferenceMapping& mapping = m_conn->ObjRefMapping();
    ASSERT_EQ(mapping.AddZBObjRefPair(ofCaller->cookie, 1), 0);
    ASSERT_EQ(mapping.AddZBObjRefPair(0x4242, 2), 0);  // resolves to nothing
    ASSERT_EQ(mapping.AddZBObjRefPair(ofSub->cookie, 3), 0);
    Show(77, false);
    CapturedReports reports;
    EXPECT_EQ(Resume(), 1);
    ASSERT_EQ(mapping.NElts(), 1);
    EXPECT_EQ(mapping.GetNthElt(0)->local, ofCaller->cookie);
    EXPECT_TRUE(reports.contains("FPPSendCloseSubVIMsgToController: local objRef in objRefMapping does not resolve!"));
    EXPECT_EQ(Await(kCloseSubVI).OpCode(), kCloseSubVI);
    // The references are released while their VIs still exist, and before the jar that holds them
    // stops.
    ZBObjRefReleaseAll(m_sub.vi.get());
    ZBObjRefReleaseAll(m_caller.vi.get());
    ZBObjRefJarStop();
}

}  // namespace ZB_FILE_LOCAL
