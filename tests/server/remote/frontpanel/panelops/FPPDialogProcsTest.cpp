// The alerts that compiled code posts, raised in a subVI whose caller a
// wire-kit client controls: the posted procedure leaves its record waiting,
// the alert appears on that client with the caller's reference, and the
// client's answer stores its button, clears the block's pending word and
// fires the occurrence the element sleeps on. An answer with an id the
// connection does not hold changes nothing; without a controlling client
// the alert is answered here. A file dialog there is refused.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "context/support/ContextChain.h"
#include "data/support/DataServicesScope.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sync/PostedProc.h"
#include "execsupp/fileio/FileDialogs.h"
#include "execsupp/fileio/RemotePanelDialogs.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "manager/threads/OccurrenceManager.h"
#include "server/net/FPConnWriteQueElm.h"
#include "server/panel/FPAsyncRef.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/FPTestVI.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefOpen.h"
#include "support/HookSlotsRestored.h"
#include "support/LStrTestSupport.h"
#include "support/PathTestSupport.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/support/AttributeTestSupport.h"
#include "typedesc/support/EngineTDServices.h"

namespace ZB_FILE_LOCAL {

using wire::FPPClient;
using wire::FPPFrame;

constexpr uint32_t kCentred = 32767;

std::atomic<int32_t> gWoken{0};
void CountWake(uintptr_t) {
    ++gWoken;
}

// The alert record of f: the kind and the centred position, the id, the
// text and the button labels, nothing after them; its id.
uint32_t AlertId(FPPFrame const& f, uint32_t kind, std::string const& text, std::vector<std::string> const& buttons) {
    wire::Reader r(f.tail);
    EXPECT_EQ(r.U32(), kind);
    EXPECT_EQ(r.U32(), kCentred);
    EXPECT_EQ(r.U32(), kCentred);
    uint32_t const id = r.U32();
    EXPECT_EQ(r.LStr(), text);
    for (std::string const& b : buttons)
        EXPECT_EQ(r.PStr(), b);
    EXPECT_TRUE(r.AtEnd());
    return id;
}

class FPPDialogProcsTest : public FPLoopbackTest {
protected:
    void SetUp() override {
        FPLoopbackTest::SetUp();
        gWoken = 0;
        ASSERT_EQ(InitTDTable(), mgNoErr);
        ASSERT_EQ(VIServerRefsStart(), mgNoErr);
        InstallVIServerServices();
        ASSERT_EQ(InitPEHCache(), mgNoErr);
        m_chain = std::make_unique<ContextChain>(NewTarget("RT", "localhost"));
        m_caller.Make("\x09" "caller.vi", m_chain->context);
        m_sub.Make("\x06" "sub.vi", m_chain->context);
        if (HasFatalFailure())
            return;
        // The client's reference must not purge the caller when released.
        SetPurgeability(m_caller.vi.get(), 0);
        m_call.ds = m_caller.ds->Header();
        m_sub.ds->Header()->viEntry.owner = &m_call;
        m_element.ds = m_sub.ds->Header();
        m_occurrence = AllocOccur();
        m_watch = AllocThreadSafeOccurHdlr(m_occurrence, CountWake, 0);
        m_conn = ConnectOpened(m_client);
        ASSERT_NE(m_conn, nullptr);
        ASSERT_EQ(GetVIRefForVI(m_caller.vi.get(), &m_callerRef, 0, nullptr), mgNoErr);
        ASSERT_EQ(m_conn->AddVIRef(m_callerRef, nullptr, 0), mgNoErr);
        ASSERT_EQ(AddRemoteFPObserver(m_caller.vi.get(), m_conn, 1, static_cast<int32_t>(m_callerRef), 0), mgNoErr);
        Controls(true);
    }
    void TearDown() override {
        m_client.Close();
        FPLoopbackTest::TearDown();
        if (m_callerRef)
            VIRefRelease(m_callerRef);
        DeallocOccurHdlr(m_watch);
        DeallocOccur(m_occurrence);
        if (m_sub.ds)
            m_sub.ds->Header()->viEntry.owner = nullptr;
        if (m_caller.vi)
            SetPurgeability(m_caller.vi.get(), 1);
        for (FPTestVI* t : {&m_caller, &m_sub}) {
            if (t->vi)
                RemoveAllFPObservers(t->vi.get());
            t->Drop();
        }
        m_chain.reset();
        DisposePEHCache();
        VIServerRefsStop();
        DisposeTDTable();
    }
    void Controls(bool controls) {
        FindRemoteFPObserver(m_caller.vi.get(), m_conn)->SetFPObserverStatus(controls ? kFPObsControl : 0);
    }
    // The block's record, posted by the sub's element.
    template <class PB>
    ExecPostedProcRec* Post(PB* pb, ExecPostedProc proc) {
        pb->header.occurrence = m_occurrence;
        pb->header.element = &m_element;
        pb->header.record = AcquirePB(&pb->header, proc, m_occurrence, m_sub.ds->Header());
        EXPECT_NE(pb->header.record, nullptr);
        EXPECT_EQ(OnOccurrence(m_watch, 1), mgNoErr);
        return pb->header.record;
    }
    // The next frame of the op-code.
    FPPFrame Await(uint32_t op) {
        FPPFrame frame;
        Step(m_client, [&](FPPClient& c) {
            if (FPPFrame const* f =
                    c.Await([&](FPPFrame const& g) { return g.OpCode() == op && g.SeqNo() > m_seen; }, kFPWaitMs))
                frame = *f;
        });
        m_seen = frame.SeqNo();
        return frame;
    }
    void ClientSends(uint32_t op, std::vector<uint32_t> const& args) {
        size_t const before = m_conn->receivedMsgs.size();
        Step(m_client, [&](FPPClient& c) { c.Send(op, args); });
        EXPECT_TRUE(FPPump([&] { return m_conn->receivedMsgs.size() > before; }));
    }
    bool Woken() {
        return FPPump([] { return gWoken.load() > 0; });
    }

    HookSlotsRestored const m_hooks;
    DataServicesScope m_dataServices;
    EngineTDServices m_tdServices;
    QElement m_element{};
    QElement m_call{};
    std::unique_ptr<ContextChain> m_chain;
    FPTestVI m_caller;
    FPTestVI m_sub;
    Occurrence m_occurrence = 0;
    OccHandler m_watch = 0;
    VIReference_t m_callerRef = 0;
    uint32_t m_seen = 0;
    FPPClient m_client;
    FPServerConnection* m_conn = nullptr;
};

TEST_F(FPPDialogProcsTest, AOneButtonAlertOfTheSubVIIsShownOnTheCallersClientAndItsAnswerResumesTheCall) {
    LStrHolder ok = HeldLStr("OK");
    FPAlertPB pb{};
    pb.message = P("\x05" "Hello");
    pb.button1 = ok.get();
    ExecPostedProcRec* const record = Post(&pb, OneButtonDialogEventProc);
    EXPECT_EQ(ExecPostedProcRec::Handler(record), 1);  // the answer comes later
    ASSERT_NE(pb.pending, 0u);
    FPPFrame const f = Await(kFPServerOneButtonAlert);
    ASSERT_EQ(f.OpCode(), uint32_t{kFPServerOneButtonAlert});
    EXPECT_EQ(f.ViRef(), m_callerRef);
    uint32_t const id = AlertId(f, 0, "Hello", {"OK"});
    EXPECT_EQ(m_conn->AsyncRefs().IdOf(reinterpret_cast<FPAsyncRef*>(pb.pending)), id);
    // An answer for an id the connection does not hold changes nothing.
    ClientSends(kFPClientOneButtonAlertAck, {id + 1});
    EXPECT_NE(pb.pending, 0u);
    EXPECT_EQ(gWoken.load(), 0);
    ClientSends(kFPClientOneButtonAlertAck, {id});
    EXPECT_TRUE(Woken());
    EXPECT_EQ(pb.pending, 0u);
    EXPECT_EQ(m_conn->AsyncRefs().Count(), 0);
}

TEST_F(FPPDialogProcsTest, ATwoButtonAlertStoresTheClientsButton) {
    LStrHolder yes = HeldLStr("Yes");
    LStrHolder no = HeldLStr("No");
    for (uint32_t const button : {1u, 0u}) {
        SCOPED_TRACE(button);
        gWoken = 0;
        uint8_t result = 7;
        FPAlertPB pb{};
        pb.message = P("\x06" "Go on?");
        pb.button1 = yes.get();
        pb.button2 = no.get();
        pb.result = &result;
        EXPECT_EQ(ExecPostedProcRec::Handler(Post(&pb, TwoButtonDialogEventProc)), 1);
        FPPFrame const f = Await(kFPServerTwoButtonAlert);
        uint32_t const id = AlertId(f, 48, "Go on?", {"Yes", "No"});
        EXPECT_EQ(result, 7);
        ClientSends(kFPClientTwoButtonAlertAck, {id, button});
        EXPECT_TRUE(Woken());
        EXPECT_EQ(result, button);
        EXPECT_EQ(pb.pending, 0u);
    }
}

TEST_F(FPPDialogProcsTest, AClientThatGoesAwayResumesTheCallWithoutAnAnswer) {
    LStrHolder yes = HeldLStr("Yes");
    uint8_t result = 7;
    FPAlertPB pb{};
    pb.message = P("\x01" "?");
    pb.button1 = yes.get();
    pb.result = &result;
    EXPECT_EQ(ExecPostedProcRec::Handler(Post(&pb, TwoButtonDialogEventProc)), 1);
    Await(kFPServerTwoButtonAlert);
    m_client.Close();
    EXPECT_TRUE(Woken());
    EXPECT_EQ(result, 7);
    EXPECT_EQ(pb.pending, 0u);
}

TEST_F(FPPDialogProcsTest, WithoutAControllingClientTheAlertIsAnsweredHere) {
    Controls(false);
    LStrHolder ok = HeldLStr("OK");
    uint8_t result = 7;
    FPAlertPB pb{};
    pb.message = P("\x02" "Hi");
    pb.button1 = ok.get();
    pb.result = &result;
    EXPECT_EQ(ExecPostedProcRec::Handler(Post(&pb, TwoButtonDialogEventProc)), 0);
    EXPECT_EQ(pb.pending, 0u);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Woken());
    EXPECT_EQ(m_conn->AsyncRefs().Count(), 0);
}

// The known dialog's question has no texts here; its sender is reached as
// the procedure reaches it.
TEST_F(FPPDialogProcsTest, TheKnownDialogGoesAsATwoButtonAlertWithoutReferencesAndStoresTheNumber) {
    FPKnownNBDialogPB pb{};
    pb.button = 7;
    ExecPostedProcRec* const record = Post(&pb, KnownNBDialogEventProc);
    RemotePanelDialogSender const send = gRemotePanelDialogSender.load();
    ASSERT_NE(send, nullptr);
    RemotePanelDialog const question{RemotePanelDialogKind::kKnown, P("\x07" "Update?"), P("\x03" "Yes"), nullptr,
                                     53, kCentred, kCentred};
    ASSERT_EQ(send(reinterpret_cast<ProtocolConnection*>(static_cast<FPConnection*>(m_conn)), m_caller.vi.get(),
                   question, record, &pb.pending),
              mgNoErr);
    FPPFrame const f = Await(kFPServerTwoButtonAlert);
    EXPECT_EQ(f.ViRef(), 0u);
    uint32_t const id = AlertId(f, 53, "Update?", {"Yes", ""});
    ClientSends(kFPClientTwoButtonAlertAck, {id, 1});
    EXPECT_TRUE(Woken());
    EXPECT_EQ(pb.button, 1);
    EXPECT_EQ(pb.pending, 0u);
}

// A file dialog cannot be answered by a client: the subVI's dialog under a
// caller a client controls is refused (43) before its outputs are set,
// unless a debugging client controls the subVI, which hears of the dialog
// around it; without a controlling client it runs and is cancelled.
TEST_F(FPPDialogProcsTest, AFileDialogUnderAClientControlledCallerIsRefusedUnlessADebuggerControlsTheVI) {
    struct {
        bool clientControls;
        bool debuggerControls;
        bool refused;
    } const cases[] = {
        {true, false, true},
        {false, false, false},
        {true, true, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clientControls << " " << c.debuggerControls);
        Controls(c.clientControls);
        FPServerConnection debugger(P("\x01" "d"), 0x7F000001, 1, 0, true);
        // Still connecting: its messages stay queued for the test to take.
        debugger.state = kConnConnecting;
        if (c.debuggerControls) {
            ASSERT_EQ(AddRemoteFPObserver(m_sub.vi.get(), &debugger, 2, 2, 0), mgNoErr);
            FindRemoteFPObserver(m_sub.vi.get(), &debugger)->SetFPObserverStatus(kFPObsControl);
        }
        OwnedPath out = Owned(0, {"c", "stale"});
        FPDialogPB pb{};
        pb.outPath = out.get();
        pb.resultFlag = 7;
        pb.operationMode = 9;
        EXPECT_EQ(ExecPostedProcRec::Handler(Post(&pb, FPDialogEventProc)), 0);
        EXPECT_EQ(pb.error, cancelErr);
        EXPECT_EQ(pb.resultFlag, c.refused ? 7 : 0);
        EXPECT_EQ(FIsAPath(out.get()) != 0, c.refused) << "a single selection's output is cleared first";
        std::vector<uint32_t> told;
        while (ConnWriteQueElm* const elm = debugger.writeQueue.Dequeue()) {
            told.push_back(static_cast<FPConnWriteQueElm*>(elm)->Msg().opCode);
            elm->DeleteSelf();
        }
        std::vector<uint32_t> const notices = {kFPServerBeginFileDialog, kFPServerEndFileDialog};
        EXPECT_EQ(told, c.debuggerControls ? notices : std::vector<uint32_t>());
        RemoveAllFPObservers(m_sub.vi.get());
        debugger.state = kConnClosed;
        EXPECT_TRUE(Woken());
        gWoken = 0;
    }
}

}  // namespace ZB_FILE_LOCAL
