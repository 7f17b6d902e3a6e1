// The clones panel clients get of a reentrant VI: one each, numbered one
// after the other, held by the client's reference, their data spaces marked
// with the remote-panel byte; a clone goes once its last remote observer
// has gone, and a debugging client sees the VI itself.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "context/execbehavior/ExecBehaviorServices.h"
#include "editor/base/MainEventServices.h"
#include "editor/events/EventPosting.h"
#include "exec/sched/ExecVIServices.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObjWatcher.h"
#include "linker/vilife/CloneFixture.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/frontpanel/FPConnectionHooksInstall.h"
#include "server/remote/frontpanel/commands/FPDownloadAck.h"
#include "server/remote/frontpanel/panelops/FPClientClones.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/panelops/FPPControl.h"
#include "server/remote/frontpanel/panelops/FPPVIRemotePanelByte.h"
#include "server/remote/frontpanel/connection/FPProtocolGlobals.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/refs/VIRef.h"
#include "support/HookSlotsRestored.h"
#include "support/ProcessZone.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

std::unique_ptr<FPServerConnection> NewConnection(bool remoteDebug) {
    return std::make_unique<FPServerConnection>(reinterpret_cast<unsigned char const*>("\x01" "c"), 0x7F000001, 1, 0,
                                                remoteDebug);
}

class FPClientClonesTest : public CloneTest {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ASSERT_EQ(VIServerRefsStart(), mgNoErr);
        CloneTest::SetUp();
        ASSERT_EQ(WEventQueueInit(1), mgNoErr);
        m_exec = GetExecBehaviorServices();
        m_events = GetMainEventServices();
        m_execVI = GetExecVIServices();
        InstallVIServerServices();
        // A closing client lets go of its VIs through the connections' hooks.
        InstallFPConnectionHooks();
        m_counter = gFP.cloneCounter;
        // The VI the clients are served stays open, as a top-level VI does.
        m_source->GetLinkObj()->SetPurgeability(0);
    }
    void TearDown() override {
        for (auto& conn : m_conns)
            conn->CloseSelf(0);
        WDispatchQueuedEvents();
        m_conns.clear();
        if (m_source)
            m_source->GetLinkObj()->SetPurgeability(1);
        gFP.cloneCounter = m_counter;
        GetExecVIServices() = m_execVI;
        GetMainEventServices() = m_events;
        GetExecBehaviorServices() = m_exec;
        WEventQueueInit(0);
        CloneTest::TearDown();
        VIServerRefsStop();
    }
    FPServerConnection* Client(bool remoteDebug = false) {
        m_conns.push_back(NewConnection(remoteDebug));
        return m_conns.back().get();
    }
    // The client's reference and the VI it shows, observed by the client.
    VirtualInstrument* Open(FPServerConnection* conn, VIReference_t* ref) {
        VirtualInstrument* shown = nullptr;
        EXPECT_EQ(FPPOpenClientVIRef(conn, m_source, reinterpret_cast<unsigned char const*>("\x04" "R.vi"), 0, ref,
                                     &shown),
                  mgNoErr);
        EXPECT_GE(conn->FindVIRefRecListEntryIdx(*ref), 0);
        if (shown) {
            EXPECT_EQ(AddRemoteFPObserver(shown, conn, static_cast<int32_t>(*ref), static_cast<int32_t>(*ref), 0),
                      mgNoErr);
        }
        return shown;
    }

    HookSlotsRestored const m_hooks;
    ExecBehaviorServices m_exec;
    MainEventServices m_events;
    ExecVIServices m_execVI;
    int32_t m_counter = 0;
    std::vector<std::unique_ptr<FPServerConnection>> m_conns;
};

TEST_F(FPClientClonesTest, TwoPanelClientsOfAReentrantVIGetTwoClonesNumberedOneAfterTheOther) {
    VIReference_t first = 0;
    VIReference_t second = 0;
    VirtualInstrument* const a = Open(Client(), &first);
    VirtualInstrument* const b = Open(Client(), &second);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, m_source);
    EXPECT_NE(b, m_source);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a->IsClone());
    EXPECT_EQ(a->CloneSource(), m_source);
    EXPECT_EQ(CloneCount(), 2);
    EXPECT_EQ(FPPClientCloneNumber(a), m_counter + 1);
    EXPECT_EQ(FPPClientCloneNumber(b), m_counter + 2);
    EXPECT_EQ(FPPClientCloneNumber(m_source), 0);
    // The clones' data spaces carry the remote-panel byte; the source's not.
    EXPECT_EQ(FPPRemotePanelByteOf(a->GetDataBlock()), 1);
    EXPECT_EQ(FPPRemotePanelByteOf(b->GetDataBlock()), 1);
    EXPECT_EQ(FPPRemotePanelByteOf(m_source->GetDataBlock()), 0);
}

TEST_F(FPClientClonesTest, AClientCloneGoesAfterItsLastRemoteObserver) {
    FPServerConnection* const owner = Client();
    FPServerConnection* const other = Client();
    VIReference_t ref = 0;
    VirtualInstrument* const clone = Open(owner, &ref);
    ASSERT_NE(clone, nullptr);
    DataSpace const* const ds = clone->GetDataBlock();
    ASSERT_EQ(AddRemoteFPObserver(clone, other, 9, 9, 0), mgNoErr);

    EXPECT_EQ(FPPCloseClientVIRefOf(owner, clone, ref), mgNoErr);
    WDispatchQueuedEvents();
    EXPECT_EQ(CloneCount(), 1) << "another client still observes the clone";
    EXPECT_EQ(FPPClientCloneNumber(clone), m_counter + 1);

    FPPRemoveRemoteObserver(clone, other, 0, 9, 0);
    FPPDisposeCloneWhenUnobserved(clone);
    WDispatchQueuedEvents();
    EXPECT_EQ(CloneCount(), 0);
    EXPECT_EQ(FPPClientCloneNumber(clone), 0);
    EXPECT_EQ(FPPRemotePanelByteOf(ds), 0) << "the byte goes with the data space";
}

TEST_F(FPClientClonesTest, AClosingClientsClonesGo) {
    FPServerConnection* const conn = Client();
    VIReference_t ref = 0;
    ASSERT_NE(Open(conn, &ref), nullptr);
    conn->CloseSelf(0);
    WDispatchQueuedEvents();
    EXPECT_EQ(CloneCount(), 0);
    EXPECT_FALSE(IsLiveVIRef(ref));
}

// A client whose panel of its clone failed to build lets go of the clone:
// the failed acknowledgement released the reference alone, and the clone
// stayed, holding its source, for as long as the server ran.
TEST_F(FPClientClonesTest, AClientCloneWhosePanelFailedToBuildGoes) {
    FPServerConnection* const conn = Client();
    VIReference_t ref = 0;
    VirtualInstrument* shown = nullptr;
    ASSERT_EQ(FPPOpenClientVIRef(conn, m_source, reinterpret_cast<unsigned char const*>("\x04" "R.vi"), 0, &ref,
                                 &shown),
              mgNoErr);
    ASSERT_NE(shown, m_source);
    ASSERT_EQ(CloneCount(), 1);
    FPPacketHeader ack{};
    ack.w[kFPWordViRef] = ref;
    ack.w[kFPWordOpCode] = kFPClientDownloadVIAck;
    ack.w[kFPWordError] = 5;
    FPPDownloadAck(conn, ack);
    WDispatchQueuedEvents();
    EXPECT_EQ(conn->GetOpenVIRefCount(), 0);
    EXPECT_FALSE(IsLiveVIRef(ref));
    EXPECT_EQ(CloneCount(), 0);
}

TEST_F(FPClientClonesTest, ADebuggingClientSeesTheVIItself) {
    VIReference_t ref = 0;
    VirtualInstrument* shown = nullptr;
    FPPOpenClientVIRef(Client(true), m_source, reinterpret_cast<unsigned char const*>("\x04" "R.vi"), 0, &ref, &shown);
    EXPECT_TRUE(shown == nullptr || shown == m_source);
    EXPECT_EQ(FPPRemotePanelByteOf(m_source->GetDataBlock()), 0);
    EXPECT_EQ(CloneCount(), 0);
    EXPECT_EQ(gFP.cloneCounter, m_counter);
}

// A source only its clients hold stays while any client still observes one
// of its clones: the release of the last client reference used to purge it,
// and every clone with it, under the other clients' panels.
TEST_F(FPClientClonesTest, TheLastClientReferenceKeepsTheSourceWhileAnotherClientObservesAClone) {
    FPServerConnection* const owner = Client();
    FPServerConnection* const other = Client();
    VIReference_t ref = 0;
    VirtualInstrument* const clone = Open(owner, &ref);
    ASSERT_NE(clone, nullptr);
    ASSERT_EQ(AddRemoteFPObserver(clone, other, 9, 9, 0), mgNoErr);
    LinkObjWatcher const source(m_source->GetLinkObj());
    m_source->GetLinkObj()->SetPurgeability(1);

    EXPECT_EQ(FPPCloseClientVIRefOf(owner, clone, ref), mgNoErr);
    WDispatchQueuedEvents();
    ASSERT_NE(source.Get(), nullptr) << "the source went under an observed clone";
    EXPECT_EQ(CloneCount(), 1);
    EXPECT_EQ(FPPClientCloneNumber(clone), m_counter + 1);

    m_source->GetLinkObj()->SetPurgeability(0);
    FPPRemoveRemoteObserver(clone, other, 0, 9, 0);
    FPPDisposeCloneWhenUnobserved(clone);
    WDispatchQueuedEvents();
    EXPECT_EQ(CloneCount(), 0);
    ASSERT_NE(source.Get(), nullptr) << "a source kept open stays";
}

// Once its last client clone has gone, a source nothing else holds goes as
// the release of its last reference would have let it go.
TEST_F(FPClientClonesTest, ASourceNothingHoldsGoesWithItsLastClientClone) {
    FPServerConnection* const conn = Client();
    VIReference_t ref = 0;
    VirtualInstrument* const clone = Open(conn, &ref);
    ASSERT_NE(clone, nullptr);
    LinkObjWatcher const source(m_source->GetLinkObj());
    m_source->GetLinkObj()->SetPurgeability(1);
    EXPECT_EQ(FPPCloseClientVIRefOf(conn, clone, ref), mgNoErr);
    WDispatchQueuedEvents();
    EXPECT_EQ(source.Get(), nullptr);
    // Gone: nothing left for the fixture to close.
    m_source = nullptr;
    m_dsObj = nullptr;
}

}  // namespace ZB_FILE_LOCAL
