// The hierarchy of a VI sent to a debugging client: the VI and every VI
// below it opened for the client once, what the client holds already not
// again, and a reference whose send failed let go of.
#include <gtest/gtest.h>

#include <memory>

#include "editor/events/EventPosting.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/refs/VIRefFixture.h"
#include "manager/app/EventQueue.h"
#include "server/net/Connection.h"
#include "server/remote/frontpanel/FPConnectionHooksInstall.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/debug/FPDebugTransfer.h"
#include "server/remote/frontpanel/packet/FPPacket.h"
#include "server/remote/frontpanel/panelops/FPPDialogSenders.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/refs/VIRef.h"
#include "support/HookSlotsRestored.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

class FPHierarchySendTest : public VIRefTest {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ASSERT_EQ(VIServerRefsStart(), mgNoErr);
        VIRefTest::SetUp();
        ASSERT_EQ(WEventQueueInit(1), mgNoErr);
        InstallVIServerServices();
        InstallFPConnectionHooks();
        m_conn = std::make_unique<FPServerConnection>(reinterpret_cast<unsigned char const*>("\x01" "d"), 0x7F000001,
                                                      1, 0, true);
    }
    void TearDown() override {
        m_conn->CloseSelf(0);
        WDispatchQueuedEvents();
        m_conn.reset();
        WEventQueueInit(0);
        VIRefTest::TearDown();
        VIServerRefsStop();
    }
    // A VI of the test set kept open when the client's reference goes.
    VirtualInstrument* Kept(char const* name) {
        VirtualInstrument* const vi = Loaded(name, A());
        vi->GetLinkObj()->SetPurgeability(0);
        return vi;
    }
    // Sends that succeed and go nowhere.
    void AcceptSends() {
        m_conn->state = kConnIdle;
        m_conn->sendingAllowed = 0;
    }
    static int32_t RefCount(VirtualInstrument* vi) { return static_cast<int32_t>(VIRefsOf(vi).size()); }

    HookSlotsRestored const m_hooks;
    std::unique_ptr<FPServerConnection> m_conn;
};

TEST_F(FPHierarchySendTest, TheVIAndEveryVIBelowItAreOpenedForTheClientOnce) {
    VirtualInstrument* const sub = Kept("sub.vi");
    VirtualInstrument* const a = Kept("a.vi");
    VirtualInstrument* const top = Kept("top.vi");
    ASSERT_NE(Ref(a, sub, kVIRefeeStd), nullptr);
    ASSERT_NE(Ref(top, a, kVIRefeeStd), nullptr);
    ASSERT_NE(Ref(top, sub, kVIRefeeStd), nullptr);
    AcceptSends();
    ASSERT_EQ(FPPSendHierarchy(m_conn.get(), top, kFPServerDbgDownloadVI, 7), mgNoErr);
    for (VirtualInstrument* vi : {top, a, sub}) {
        EXPECT_NE(FPPFindVIRefOfVI(m_conn.get(), vi), 0u);
        EXPECT_EQ(RefCount(vi), 1);
    }
    // Again: what the client holds is not opened again.
    ASSERT_EQ(FPPSendHierarchy(m_conn.get(), top, kFPServerDbgDownloadVI, 8), mgNoErr);
    for (VirtualInstrument* vi : {top, a, sub})
        EXPECT_EQ(RefCount(vi), 1);
}

TEST_F(FPHierarchySendTest, AReferenceWhoseSendFailedGoesAgain) {
    VirtualInstrument* const top = Kept("top.vi");
    // The connection was never opened: its sends fail.
    EXPECT_EQ(FPPSendHierarchy(m_conn.get(), top, kFPServerDbgDownloadVI, 7), ncConnClosedErr);
    WDispatchQueuedEvents();
    EXPECT_EQ(FPPFindVIRefOfVI(m_conn.get(), top), 0u);
    EXPECT_EQ(RefCount(top), 0);
}

// A debugging client that asks for the application's VIs again is sent
// their images under the references it holds: none is opened again.
TEST_F(FPHierarchySendTest, ARepeatedRequestForTheApplicationsVIsOpensNoVIAgain) {
    VirtualInstrument* const sub = Kept("sub.vi");
    VirtualInstrument* const top = Kept("top.vi");
    ASSERT_NE(Ref(top, sub, kVIRefeeStd), nullptr);
    m_conn->rdContext = A();
    AcceptSends();
    ASSERT_EQ(FPPSendDbgVIs(m_conn.get(), 1), mgNoErr);
    for (VirtualInstrument* vi : {top, sub}) {
        EXPECT_NE(FPPFindVIRefOfVI(m_conn.get(), vi), 0u);
        EXPECT_EQ(RefCount(vi), 1);
    }
    ASSERT_EQ(FPPSendDbgVIs(m_conn.get(), 2), mgNoErr);
    for (VirtualInstrument* vi : {top, sub})
        EXPECT_EQ(RefCount(vi), 1);
}

}  // namespace ZB_FILE_LOCAL
