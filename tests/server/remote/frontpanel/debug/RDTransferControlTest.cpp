// A debugging client that takes control of the VI its debugging transfer
// ends with ends the transfer; taking another VI ends nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/FPTestVI.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/debug/RDDebugClientFixture.h"
#include "server/remote/frontpanel/packet/FPPacket.h"

namespace ZB_FILE_LOCAL {

// Checks when a debugging client's accept-control messages finish the transfer recorded in its
// connection's dbgTransferVI. The fixture makes two VIs and points the resolveVIRef hook at them,
// and Observe registers the client's connection as a remote observer of one. A test then sets
// dbgTransferVI, sends acceptances on the client's thread and judges by the frames received and by
// what dbgTransferVI holds afterwards.
constexpr VIReference_t kTransferRef = 0x4242;
constexpr VIReference_t kOtherRef = 0x4343;

class RDTransferControlTest : public RDDebugClientTest {
protected:
    void SetUp() override {
        RDDebugClientTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function, so the failure has to
        // be tested for here before going on.
        if (HasFatalFailure())
            return;
        m_vi.Make("\x07" "main.vi", Context());
        m_other.Make("\x08" "other.vi", Context());
        if (HasFatalFailure())
            return;
        s_vi = m_vi.vi.get();
        s_other = m_other.vi.get();
        // The lambda captures nothing and reaches the VIs through the static members. A reference
        // other than these two resolves to null.
        GetPanelHooks().resolveVIRef.store([](VIReference_t ref) {
            return ref == kTransferRef ? s_vi : ref == kOtherRef ? s_other : nullptr;
        });
    }
    // The observers come off both VIs before the base fixture is torn down, and the VIs are
    // dropped last.
    void TearDown() override {
        RemoveAllFPObservers(m_vi.vi.get());
        RemoveAllFPObservers(m_other.vi.get());
        RDDebugClientTest::TearDown();
        m_vi.Drop();
        m_other.Drop();
    }

    // The client observes the VI under the reference.
    void Observe(FPServerConnection* conn, VirtualInstrument* vi, VIReference_t ref) {
        // The reference is entered on the connection first; the observer is then added under the
        // same reference while the observers list's lock is held.
        ASSERT_EQ(conn->AddVIRef(ref, nullptr, 0), mgNoErr);
        std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
        ASSERT_EQ(AddRemoteFPObserver(vi, conn, 7, static_cast<int32_t>(ref), 0), mgNoErr);
    }

    static inline VirtualInstrument* s_vi = nullptr;
    static inline VirtualInstrument* s_other = nullptr;
    FPTestVI m_vi;
    FPTestVI m_other;
};

TEST_F(RDTransferControlTest, AcceptingControlOfTheTransfersVIEndsTheTransferOnce) {
    wire::FPPClient& client = NewClient();
    FPServerConnection* const conn = AdmitDebugClient(client);
    ASSERT_NE(conn, nullptr);
    ASSERT_NO_FATAL_FAILURE(Observe(conn, m_vi.vi.get(), kTransferRef));
    ASSERT_NO_FATAL_FAILURE(Observe(conn, m_other.vi.get(), kOtherRef));
    conn->dbgTransferVI = kTransferRef;
    std::vector<int32_t> ends;
    OnClientThread([&] {
        // The other VI is accepted while the transfer is still pending, and the transfer's own VI
        // is accepted twice. Three acceptances must give one done message, with error 0.
        client.Send(kFPClientAcceptControl, {}, {}, 0, kOtherRef);
        client.Send(kFPClientAcceptControl, {}, {}, 0, kTransferRef);
        client.Send(kFPClientAcceptControl, {}, {}, 0, kTransferRef);
        if (wire::FPPFrame const* f = client.AwaitOp(kFPDbgVIsDone, kWaitMs))
            ends.push_back(f->Error());
        // Reading on after the first done lets a wrongly sent second one arrive, so that the count
        // below includes it.
        client.Drain(100);
    });
    EXPECT_EQ(ends, std::vector<int32_t>{0});
    EXPECT_EQ(conn->dbgTransferVI, 0u);
    int32_t dones = 0;
    for (wire::FPPFrame const& f : client.frames())
        dones += f.OpCode() == kFPDbgVIsDone ? 1 : 0;
    EXPECT_EQ(dones, 1);
    EXPECT_EQ(RDFindContextConnection(Context()), conn) << "the connection stays";
}

// Without this client's observer of the VI the acceptance does nothing.
TEST_F(RDTransferControlTest, AcceptingAVIThisClientDoesNotObserveEndsNothing) {
    wire::FPPClient& client = NewClient();
    FPServerConnection* const conn = AdmitDebugClient(client);
    ASSERT_NE(conn, nullptr);
    // The reference is known to the connection, but unlike in Observe no observer is added; that
    // is the one step missing.
    ASSERT_EQ(conn->AddVIRef(kTransferRef, nullptr, 0), mgNoErr);
    conn->dbgTransferVI = kTransferRef;
    OnClientThread([&] {
        client.Send(kFPClientAcceptControl, {}, {}, 0, kTransferRef);
        client.Drain(200);
    });
    // The condition never holds, so this pumps for its full time and gives a late effect the
    // chance to show before the checks.
    Pump([] { return false; }, 50);
    EXPECT_EQ(conn->dbgTransferVI, kTransferRef);
    for (wire::FPPFrame const& f : client.frames())
        EXPECT_NE(f.OpCode(), uint32_t{kFPDbgVIsDone});
}

}  // namespace ZB_FILE_LOCAL
