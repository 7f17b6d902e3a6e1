// What a server connection performs of the messages a wire-kit client
// sends: the close, acknowledgements carrying the client's failure, the
// controller gate, download acknowledgements, pending references finished
// by their answers and the VI state asked for.
#include <memory>
#include <vector>

#include "server/panel/FPAsyncRef.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/CountedAsyncRef.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "support/VITestSupport.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

using wire::FPPClient;
using wire::FPPFrame;

constexpr uint32_t kRef = 0x100400;

class FPDispatchTest : public FPLoopbackTest {
protected:
    void SetUp() override {
        FPLoopbackTest::SetUp();
        m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x07" "disp.vi"));
        s_vi = m_vi.get();
        m_saved = GetPanelHooks().resolveVIRef.load();
        GetPanelHooks().resolveVIRef.store(
            [](VIReference_t ref) -> VirtualInstrument* { return ref == kRef ? s_vi : nullptr; });
        m_conn = ConnectOpened(m_client);
        ASSERT_NE(m_conn, nullptr);
        m_id = m_conn->conn;
    }
    void TearDown() override {
        RemoveAllFPObservers(m_vi.get());
        GetPanelHooks().resolveVIRef.store(m_saved);
        FPLoopbackTest::TearDown();
        s_vi = nullptr;
        m_vi.reset();
    }
    // The client sends; the server has acted on it (or closed) on return.
    void ClientSends(uint32_t op, std::vector<uint32_t> const& args = {}, uint32_t viRef = 0, int32_t error = 0) {
        size_t const before = m_conn->receivedMsgs.size();
        Step(m_client, [&](FPPClient& c) { c.Send(op, args, {}, 0, viRef, error); });
        EXPECT_TRUE(FPPump([&] { return Gone(m_id) || m_conn->receivedMsgs.size() > before; }));
    }
    bool ClosedWithoutCloseMessage() {
        bool closed = false;
        Step(m_client, [&](FPPClient& c) { closed = c.AwaitPeerClose(kFPWaitMs); });
        for (FPPFrame const& f : m_client.frames())
            if (f.OpCode() == wire::kFPPOpServerClose)
                return false;
        return closed && FPPump([&] { return Gone(m_id); });
    }
    void Observe(int32_t status) {
        ASSERT_EQ(AddRemoteFPObserver(m_vi.get(), m_conn, static_cast<int32_t>(kRef), static_cast<int32_t>(kRef), 0),
                  mgNoErr);
        FindRemoteFPObserver(m_vi.get(), m_conn)->SetFPObserverStatus(status);
    }

    static inline VirtualInstrument* s_vi = nullptr;
    VirtualInstrument* (*m_saved)(VIReference_t) = nullptr;
    std::unique_ptr<VirtualInstrument> m_vi;
    FPPClient m_client;
    FPServerConnection* m_conn = nullptr;
    MagicCookie_t m_id = 0;
};

TEST_F(FPDispatchTest, ClientCloseClosesWithoutACloseMessage) {
    ClientSends(kFPClientClose);
    EXPECT_TRUE(ClosedWithoutCloseMessage());
}

TEST_F(FPDispatchTest, AcknowledgementWithTheClientsErrorClosesWithoutACloseMessage) {
    for (uint32_t const op : {95u, 96u, 97u, 102u, 111u}) {
        ClientSends(op);
        ASSERT_FALSE(Gone(m_id)) << "op " << op << " without an error";
    }
    ClientSends(97, {}, 0, 42);
    EXPECT_TRUE(ClosedWithoutCloseMessage());
}

TEST_F(FPDispatchTest, ControlMessageOfAViewerIsDroppedAndOfTheControllerPerformed) {
    ASSERT_EQ(m_conn->AddVIRef(kRef, nullptr, 0), mgNoErr);
    int finished = 0;
    uint32_t const id = m_conn->AsyncRefs().Add(new CountedRef(&finished));
    Observe(kFPObsNoControl);
    ClientSends(kFPClientDialogDone, {id}, kRef);
    EXPECT_EQ(finished, 0);
    FindRemoteFPObserver(m_vi.get(), m_conn)->SetFPObserverStatus(kFPObsControl);
    ClientSends(kFPClientDialogDone, {id}, kRef);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(m_conn->AsyncRefs().Count(), 0);
}

TEST_F(FPDispatchTest, CloseSubVIAcknowledgementFinishesItsReferenceOnly) {
    int finished = 0;
    uint32_t const id = m_conn->AsyncRefs().Add(new CountedRef(&finished));
    ClientSends(kFPClientCloseSubVIAck, {0});
    ClientSends(kFPClientCloseSubVIAck, {id + 1000});
    EXPECT_EQ(finished, 0);
    ClientSends(kFPClientCloseSubVIAck, {id});
    EXPECT_EQ(finished, 1);
}

TEST_F(FPDispatchTest, FailedDownloadAcknowledgementDropsTheReferenceAndSendsNothing) {
    ASSERT_EQ(m_conn->AddVIRef(kRef, nullptr, 0), mgNoErr);
    size_t const frames = m_client.frames().size();
    ClientSends(kFPClientDownloadVIAck, {}, kRef, 5);
    EXPECT_LT(m_conn->FindVIRefRecListEntryIdx(kRef), 0);
    EXPECT_EQ(FindRemoteFPObserver(m_vi.get(), m_conn), nullptr);
    Step(m_client, [](FPPClient& c) { c.Drain(100); });
    for (size_t i = frames; i < m_client.frames().size(); ++i)
        EXPECT_EQ(m_client.frames()[i].OpCode(), uint32_t{kFPAckWindow});
}

TEST_F(FPDispatchTest, VIStateRequestFinishesItsReferenceAndIsAnswered) {
    ASSERT_EQ(m_conn->AddVIRef(kRef, nullptr, 0), mgNoErr);
    int finished = 0;
    uint32_t const id = m_conn->AsyncRefs().Add(new CountedRef(&finished));
    m_vi->SetExecState(1);
    ClientSends(kFPClientVIStateRequest, {id}, kRef);
    EXPECT_EQ(finished, 1);
    FPPFrame state;
    Step(m_client, [&](FPPClient& c) {
        if (FPPFrame const* f = c.AwaitOp(kFPServerVIState, kFPWaitMs))
            state = *f;
    });
    EXPECT_EQ(state.OpCode(), uint32_t{kFPServerVIState});
    EXPECT_EQ(state.ViRef(), kRef);
    EXPECT_EQ(state.Arg(1), 1u);
}

// The state of a VI the client was not given is not told; its pending
// reference still finishes.
TEST_F(FPDispatchTest, VIStateRequestForAVINotGivenIsNotAnswered) {
    int finished = 0;
    uint32_t const id = m_conn->AsyncRefs().Add(new CountedRef(&finished));
    ClientSends(kFPClientVIStateRequest, {id}, kRef);
    EXPECT_EQ(finished, 1);
    Step(m_client, [](FPPClient& c) { c.Drain(200); });
    for (FPPFrame const& f : m_client.frames())
        EXPECT_NE(f.OpCode(), uint32_t{kFPServerVIState});
}

}  // namespace ZB_FILE_LOCAL
