// The client that shows a VI's dialog: the one controlling the VI's panel,
// else the one controlling the panel of a caller up the chain.
#include "server/remote/frontpanel/panelops/FPPDialogConnection.h"

#include <memory>

#include "context/support/ContextChain.h"
#include "data/support/DataServicesScope.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "linker/vihooks/VITestSet.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/FPTestVI.h"
#include "support/HookSlotsRestored.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

// Builds a two-level call chain by hand and checks which VI and connection a dialog search from
// the subVI's data space settles on. SetUp links the sub's data space to the caller's through a
// queue element, and connects one loopback client. Each test then makes that client an observer of
// both panels, with or without control, and compares the returned flag and the two outputs.
class FPPDialogConnectionTest : public FPLoopbackTest {
protected:
    void SetUp() override {
        FPLoopbackTest::SetUp();
        m_chain = std::make_unique<ContextChain>(NewTarget("RT", "localhost"));
        m_caller.Make("\x09" "caller.vi", m_chain->context);
        m_sub.Make("\x06" "sub.vi", m_chain->context);
        // A fatal failure inside Make returns only from Make, so it is tested here before the data
        // spaces are dereferenced.
        if (HasFatalFailure())
            return;
        // The subVI runs as a call of the caller.
        m_call.ds = m_caller.ds->Header();
        // The way up the chain: the sub's entry names m_call as owner, and m_call.ds is the
        // caller's data space.
        m_sub.ds->Header()->viEntry.owner = &m_call;
        m_conn = ConnectOpened(m_client);
        ASSERT_NE(m_conn, nullptr);
    }
    void TearDown() override {
        // The link and the observers go before the VIs they refer to are dropped; the context
        // chain both VIs were made in goes last.
        m_sub.ds->Header()->viEntry.owner = nullptr;
        for (FPTestVI* t : {&m_caller, &m_sub}) {
            RemoveAllFPObservers(t->vi.get());
            t->Drop();
        }
        m_client.Close();
        FPLoopbackTest::TearDown();
        m_chain.reset();
    }
    // The client shows the VI's panel, controlling it or not.
    void Show(FPTestVI& t, bool controls) {
        ASSERT_EQ(AddRemoteFPObserver(t.vi.get(), m_conn, 1, 1, 0), mgNoErr);
        if (controls)
            FindRemoteFPObserver(t.vi.get(), m_conn)->SetFPObserverStatus(kFPObsControl);
    }

    HookSlotsRestored const m_hooks;
    DataServicesScope m_dataServices;
    std::unique_ptr<ContextChain> m_chain;
    FPTestVI m_caller;
    FPTestVI m_sub;
    QElement m_call{};
    wire::FPPClient m_client;
    FPServerConnection* m_conn = nullptr;
};

TEST_F(FPPDialogConnectionTest, ACallerControlledByAClientShowsTheDialogOfItsSubVI) {
    // Observing the sub without control must not end the search there.
    Show(m_sub, false);
    Show(m_caller, true);
    Connection* conn = nullptr;
    VirtualInstrument* vi = nullptr;
    EXPECT_EQ(FPPFindDialogConnection(m_sub.ds->Header(), &conn, &vi), 1);
    EXPECT_EQ(conn, m_conn);
    EXPECT_EQ(vi, m_caller.vi.get());
}

TEST_F(FPPDialogConnectionTest, AControlledVIShowsItsOwnDialog) {
    Show(m_sub, true);
    // With both panels controlled, the VI nearest the dialog wins.
    Show(m_caller, true);
    Connection* conn = nullptr;
    VirtualInstrument* vi = nullptr;
    EXPECT_EQ(FPPFindDialogConnection(m_sub.ds->Header(), &conn, &vi), 1);
    EXPECT_EQ(conn, m_conn);
    EXPECT_EQ(vi, m_sub.vi.get());
}

TEST_F(FPPDialogConnectionTest, WithoutAControllingClientTheDialogStaysLocal) {
    Show(m_sub, false);
    Show(m_caller, false);
    // Both outputs start non-null, so the null checks below prove that a failed search clears
    // them.
    Connection* conn = m_conn;
    VirtualInstrument* vi = m_sub.vi.get();
    EXPECT_EQ(FPPFindDialogConnection(m_sub.ds->Header(), &conn, &vi), 0);
    EXPECT_EQ(conn, nullptr);
    EXPECT_EQ(vi, nullptr);
    EXPECT_EQ(FPPFindDialogConnection(nullptr, &conn, &vi), 0);
}

}  // namespace ZB_FILE_LOCAL
