// What a debugging client hears of the VIs it debugs: taking control of
// the VI its debugging transfer ends with ends the transfer (taking another
// VI ends nothing), and a file dialog of a VI it controls is announced
// before and after it.
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "data/support/DataServicesScope.h"
#include "execsupp/fileio/FileDialogs.h"
#include "manager/app/ZBCodeABI.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/FPTestVI.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/debug/RDDebugClientFixture.h"
#include "server/remote/frontpanel/packet/FPPacket.h"

namespace ZB_FILE_LOCAL {

using rdtest::kWaitMs;

// The two references are arbitrary but distinct keys. The resolver installed in SetUp maps each to
// one VI of the fixture and any other value to null.
constexpr VIReference_t kTransferRef = 0x4242;
constexpr VIReference_t kOtherRef = 0x4343;

class RDClientNoticesTest : public rdtest::RDServerFixture {
protected:
    void SetUp() override {
        RDServerFixture::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so without this
        // check the code below would go on with a context that may not exist. The check after the
        // two Make calls serves the same purpose.
        if (HasFatalFailure())
            return;
        // The first byte is the length of the name that follows: 7 for "main.vi", 8 for
        // "other.vi".
        m_vi.Make("\x07" "main.vi", Context());
        m_other.Make("\x08" "other.vi", Context());
        if (HasFatalFailure())
            return;
        // The hook takes a plain function pointer, so its lambda can capture nothing and reaches
        // the VIs through these statics.
        s_vi = m_vi.vi.get();
        s_other = m_other.vi.get();
        GetPanelHooks().resolveVIRef.store([](VIReference_t ref) {
            return ref == kTransferRef ? s_vi : ref == kOtherRef ? s_other : nullptr;
        });
    }
    // The base TearDown calls this after it has closed the connections and before it resets the
    // context chain. Observers are removed while their VI still exists; the null check covers a
    // SetUp that stopped early.
    void DropContextObjects() override {
        for (FPTestVI* const t : {&m_vi, &m_other}) {
            if (t->vi)
                RemoveAllFPObservers(t->vi.get());
            t->Drop();
        }
    }

    // The client observes the VI under the reference.
    void Observe(FPServerConnection* conn, VirtualInstrument* vi, VIReference_t ref) {
        ASSERT_EQ(conn->AddVIRef(ref, nullptr, 0), mgNoErr);
        // The observer list is changed under its lock, here and where the observer's status is
        // set.
        std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
        ASSERT_EQ(AddRemoteFPObserver(vi, conn, 7, static_cast<int32_t>(ref), 0), mgNoErr);
    }

    static inline VirtualInstrument* s_vi = nullptr;
    static inline VirtualInstrument* s_other = nullptr;
    DataServicesScope m_dataServices;
    FPTestVI m_vi;
    FPTestVI m_other;
};

TEST_F(RDClientNoticesTest, AcceptingControlOfTheTransfersVIEndsTheTransferOnce) {
    wire::FPPClient& client = NewClient();
    FPServerConnection* const conn = AdmitDebugClient(client);
    ASSERT_NE(conn, nullptr);
    ASSERT_NO_FATAL_FAILURE(Observe(conn, m_vi.vi.get(), kTransferRef));
    ASSERT_NO_FATAL_FAILURE(Observe(conn, m_other.vi.get(), kOtherRef));
    conn->dbgTransferVI = kTransferRef;
    std::vector<int32_t> ends;
    OnClientThread([&] {
        // Of the three acceptances only the second should end the transfer: the first names the
        // other VI, and by the third dbgTransferVI is already 0.
        client.Send(kFPClientAcceptControl, {}, {}, 0, kOtherRef);
        client.Send(kFPClientAcceptControl, {}, {}, 0, kTransferRef);
        client.Send(kFPClientAcceptControl, {}, {}, 0, kTransferRef);
        if (wire::FPPFrame const* f = client.AwaitOp(kFPDbgVIsDone, kWaitMs))
            ends.push_back(f->Error());
        // AwaitOp stops at the first match, so reading on for a while lets a wrongly repeated end
        // show up in the count below.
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
TEST_F(RDClientNoticesTest, AcceptingAVIThisClientDoesNotObserveEndsNothing) {
    wire::FPPClient& client = NewClient();
    FPServerConnection* const conn = AdmitDebugClient(client);
    ASSERT_NE(conn, nullptr);
    // The reference is registered but no observer is added, so the missing observer is all that
    // sets this case apart from the accepted one.
    ASSERT_EQ(conn->AddVIRef(kTransferRef, nullptr, 0), mgNoErr);
    conn->dbgTransferVI = kTransferRef;
    OnClientThread([&] {
        client.Send(kFPClientAcceptControl, {}, {}, 0, kTransferRef);
        client.Drain(200);
    });
    // The condition is never true, so this serves for the full 50 ms and gives a late effect of
    // the acceptance time to appear before the checks.
    Pump([] { return false; }, 50);
    EXPECT_EQ(conn->dbgTransferVI, kTransferRef);
    for (wire::FPPFrame const& f : client.frames())
        EXPECT_NE(f.OpCode(), uint32_t{kFPDbgVIsDone});
}

// A file dialog of a VI the debugging client controls is announced to it
// (81 before, 82 after); the client of another VI's dialog hears nothing.
TEST_F(RDClientNoticesTest, AFileDialogOfTheControlledVIIsAnnouncedBeforeAndAfter) {
    wire::FPPClient& client = NewClient();
    FPServerConnection* const conn = AdmitDebugClient(client);
    ASSERT_NE(conn, nullptr);
    ASSERT_NO_FATAL_FAILURE(Observe(conn, m_vi.vi.get(), kTransferRef));
    {
        std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
        FindRemoteFPObserver(m_vi.vi.get(), conn)->SetFPObserverStatus(kFPObsControl);
    }
    // The uncontrolled VI goes first. Were its dialog announced too, ops would hold four entries
    // instead of two.
    for (FPTestVI* const t : {&m_other, &m_vi}) {
        QElement element{};
        // The element's data space is the only link from the dialog event to a VI.
        element.ds = t->ds->Header();
        FPDialogPB pb{};
        pb.header.element = &element;
        EXPECT_EQ(FPDialogEventProc(&pb.header), 0);
    }
    std::vector<uint32_t> ops;
    OnClientThread([&] {
        client.AwaitOp(kFPServerEndFileDialog, kWaitMs);
        client.Drain(100);
    });
    for (wire::FPPFrame const& f : client.frames())
        if (f.OpCode() == kFPServerBeginFileDialog || f.OpCode() == kFPServerEndFileDialog) {
            // Frames are kept in order of arrival, so the comparison below checks the order as
            // well as the number.
            ops.push_back(f.OpCode());
            EXPECT_EQ(f.ViRef(), kTransferRef);
        }
    EXPECT_EQ(ops, (std::vector<uint32_t>{kFPServerBeginFileDialog, kFPServerEndFileDialog}));
}

}  // namespace ZB_FILE_LOCAL
