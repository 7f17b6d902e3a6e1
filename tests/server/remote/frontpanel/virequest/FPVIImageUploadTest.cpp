// A VI image a client uploads, loaded through the VI loader from its
// in-memory resource file: a panel client's as a remote-panel client under
// the descriptor's name with its logging bits; an image that is no resource
// file, has no code or no name is refused, and so is a debugging client's
// code for another processor. An uploaded VI is held by the client's
// reference until the connection closes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "context/app/HierarchyOpen.h"
#include "context/execbehavior/ExecBehaviorServices.h"
#include "diagram/calls/ProbeServices.h"
#include "editor/base/MainEventServices.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecVIServices.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "linker/vihooks/VITestSet.h"
#include "linker/vilife/VIPurge.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/RTHostLoadFixture.h"
#include "server/remote/download/RTHostView.h"
#include "server/remote/frontpanel/connection/FPConnTable.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/panelops/FPPVIQueries.h"
#include "server/remote/frontpanel/message/FPVIImage.h"
#include "server/remote/frontpanel/virequest/FPVIUpload.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefOpen.h"
#include "support/ProcessZone.h"
#include "support/HookSlotsRestored.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

using namespace rtdown;

// The main application's context is the test's while it lives.
class MainContextAs {
public:
    explicit MainContextAs(ZBContext* context) : m_saved(std::exchange(gMyComputerZBContext, context)) {}
    ~MainContextAs() { gMyComputerZBContext = m_saved; }
    MainContextAs(MainContextAs const&) = delete;
    MainContextAs& operator=(MainContextAs const&) = delete;

private:
    ZBContext* m_saved;
};

class FPVIImageUploadTest : public RTHostLoadTest {
protected:
    // The descriptor (type 2, flag word, name) and the blocks of an image
    // with the code block given (six for a panel, nine for a debugging
    // client); lengths native, as after the read.
    static Bytes Upload(Bytes const& code, std::string const& name, uint32_t flags = 0, size_t blocks = 6) {
        Bytes tail(kFPImageDescriptorSize, 0);
        SetALong(tail.data() + 536, 2);
        SetALong(tail.data() + 8, static_cast<int32_t>(flags));
        tail[16] = static_cast<uint8_t>(name.size());
        std::memcpy(&tail[17], name.data(), name.size());
        for (size_t i = 0; i < blocks; ++i) {
            uint32_t const n = i == 0 ? static_cast<uint32_t>(code.size()) : 0;
            uint8_t len[4];
            std::memcpy(len, &n, 4);
            tail.insert(tail.end(), len, len + 4);
            if (i == 0)
                tail.insert(tail.end(), code.begin(), code.end());
        }
        return tail;
    }
    static std::string NameOf(VirtualInstrument* vi) {
        unsigned char const* const name = vi->Identity().GetSimpleName();
        return std::string(reinterpret_cast<char const*>(name + 1), name[0]);
    }
    MgErr Load(Bytes const& tail, VirtualInstrument** vi, FPServerConnection* conn) {
        return LoadVIFromMemImage(Context(), tail.data(), static_cast<uint32_t>(tail.size()), vi, conn);
    }

    std::unique_ptr<FPServerConnection> m_panel = std::make_unique<FPServerConnection>(
        reinterpret_cast<unsigned char const*>("\x01" "c"), 0x7F000001, 1, 0, false);
    std::unique_ptr<FPServerConnection> m_debugger = std::make_unique<FPServerConnection>(
        reinterpret_cast<unsigned char const*>("\x01" "d"), 0x7F000001, 1, 0, true);
};

// A panel client's VI is its panel alone: loaded as a remote-panel client,
// whose code is neither read nor run, whatever processor it was made for.
TEST_F(FPVIImageUploadTest, APanelUploadLoadsAsARemotePanelClientWithItsLoggingBits) {
    for (char const* const fixture : {"sum.vi", "bad/powe.vi"}) {
        SCOPED_TRACE(fixture);
        std::string const name = std::filesystem::path(fixture).filename().string();
        VirtualInstrument* vi = nullptr;
        ASSERT_EQ(Load(Upload(Fixture(fixture), name, 0x8020), &vi, m_panel.get()), mgNoErr);
        ASSERT_NE(vi, nullptr);
        EXPECT_EQ(NameOf(vi), name);
        EXPECT_NE(vi->GetVIFlags2() & kVIRemotePanelClient, 0u);
        EXPECT_EQ(vi->GetCodeHandle(), nullptr);
        EXPECT_EQ(vi->GetVIInstrState() & 0x8020u, 0x8020u);
        if (DataSpace* const ds = vi->GetDataBlock()) {
            EXPECT_EQ(RTHostBytesOf(ds).logging, kRTLogToFile | kRTLogToHost);
        }
        CloseVI(vi);
    }
}

TEST_F(FPVIImageUploadTest, ImagesThatCannotBeLoadedAreRefused) {
    struct Case {
        char const* what;
        Bytes code;
        std::string name;
    } const cases[] = {
        {"no resource file", Bytes(64, 0x5A), "junk.vi"},
        {"no code at all", Bytes{}, "empty.vi"},
        {"no name", Fixture("sum.vi"), ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        VirtualInstrument* vi = nullptr;
        EXPECT_EQ(Load(Upload(c.code, c.name), &vi, m_panel.get()), 1011);
        EXPECT_EQ(vi, nullptr);
    }
}

// A debugging client's VI runs here: code for another processor is refused
// by the loader.
TEST_F(FPVIImageUploadTest, ADebuggingUploadOfCodeForAnotherProcessorIsRefused) {
    VirtualInstrument* vi = nullptr;
    EXPECT_EQ(Load(Upload(Fixture("bad/powe.vi"), "powe.vi", 0, 9), &vi, m_debugger.get()), 1011);
    EXPECT_EQ(vi, nullptr);
    EXPECT_EQ(InMemory("powe.vi"), nullptr);
}

// The VI server's references, started before the context is made so that
// its application has its reference, and its services as the engine's
// start-up installs them.
class FPVIUploadHoldTest : public FPVIImageUploadTest {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        ASSERT_EQ(VIServerRefsStart(), mgNoErr);
        FPVIImageUploadTest::SetUp();
        m_exec = GetExecBehaviorServices();
        m_events = GetMainEventServices();
        m_execVI = GetExecVIServices();
        InstallVIServerServices();
    }
    void TearDown() override {
        GetExecVIServices() = m_execVI;
        GetMainEventServices() = m_events;
        GetExecBehaviorServices() = m_exec;
        FPVIImageUploadTest::TearDown();
        VIServerRefsStop();
    }

    // A debugging connection of the context that has received an upload of
    // "sum.vi".
    FPServerConnection* ConnectionWithUpload() {
        FPServerConnection* const conn =
            NewFPServerConnection(reinterpret_cast<unsigned char const*>("\x01" "d"), 0x7F000001, 1, 0, true);
        if (!conn)
            return nullptr;
        conn->rdContext = Context();
        FPPacketHeader header{};
        FPPReceiveVIUpload(conn, header, Upload(Fixture("sum.vi"), "sum.vi", 0, 9));
        return conn;
    }

    HookSlotsRestored const m_hooks;
    ExecBehaviorServices m_exec;
    MainEventServices m_events;
    ExecVIServices m_execVI;
};

// The VI a client uploads is held by its reference in the connection's
// list, observed by the client with the local panel in control, and goes
// when the connection's close releases that reference.
TEST_F(FPVIUploadHoldTest, AnUploadedVIIsHeldByTheClientsReferenceUntilTheConnectionCloses) {
    MainContextAs const main(Context());
    FPUploadRequest request;
    request.image = Upload(Fixture("sum.vi"), "sum.vi");
    VIReference_t ref = 0;
    EXPECT_EQ(FPPLoadUploadedVI(m_panel.get(), request, 7, &ref), mgNoErr);
    VirtualInstrument* const vi = GetPanelHooks().resolveVIRef.load()(ref);
    ASSERT_NE(vi, nullptr);
    EXPECT_EQ(NameOf(vi), "sum.vi");
    int32_t const at = m_panel->FindVIRefRecListEntryIdx(ref);
    ASSERT_GE(at, 0);
    EXPECT_EQ(m_panel->VIRefRecAt(at)->flag, 1);
    {
        std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
        EXPECT_NE(FindRemoteFPObserver(vi, m_panel.get()), nullptr);
        ASSERT_NE(GetLocalFPObserver(vi), nullptr);
        EXPECT_EQ(GetLocalFPObserver(vi)->Status(), kFPObsControl);
    }
    m_panel->CloseSelf(0);
    EXPECT_EQ(m_panel->GetOpenVIRefCount(), 0);
    EXPECT_FALSE(IsLiveVIRef(ref));
    EXPECT_FALSE(IsValidVI(vi));
}

// An image that does not load leaves no reference behind.
TEST_F(FPVIUploadHoldTest, AnUploadThatDoesNotLoadLeavesNoReference) {
    MainContextAs const main(Context());
    FPUploadRequest request;
    request.image = Upload(Bytes(64, 0x5A), "junk.vi");
    VIReference_t ref = 5;
    EXPECT_EQ(FPPLoadUploadedVI(m_panel.get(), request, 7, &ref), 1011);
    EXPECT_EQ(ref, 0u);
    EXPECT_EQ(m_panel->GetOpenVIRefCount(), 0);
}

// A probe of a data space that no reference names any more loads unhooked,
// held by the client's reference like any other upload.
TEST_F(FPVIUploadHoldTest, AProbeOfADataSpaceNoLongerThereLoadsUnhooked) {
    MainContextAs const main(Context());
    FPUploadRequest request;
    request.image = Upload(Fixture("sum.vi"), "sum.vi");
    SetALong(request.image.data() + 564, 0x4321);
    VIReference_t ref = 0;
    EXPECT_EQ(FPPLoadUploadedVI(m_panel.get(), request, 7, &ref), mgNoErr);
    VirtualInstrument* const vi = GetPanelHooks().resolveVIRef.load()(ref);
    ASSERT_NE(vi, nullptr);
    EXPECT_EQ(vi->GetProbedDS(), nullptr);
    EXPECT_EQ(m_panel->GetOpenVIRefCount(), 1);
    m_panel->CloseSelf(0);
    EXPECT_FALSE(IsValidVI(vi));
}

// An upload whose posted load has not run belongs to its connection: the
// close frees it and the load, when it comes, loads nothing.
TEST_F(FPVIUploadHoldTest, AnUploadWhoseLoadNeverRanGoesWithItsConnection) {
    MainContextAs const main(Context());
    ASSERT_EQ(WEventQueueInit(1), mgNoErr);
    FPServerConnection* const conn = ConnectionWithUpload();
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(conn->ParkedUploadCount(), 1u);
    conn->CloseSelf(0);
    EXPECT_EQ(conn->ParkedUploadCount(), 0u);
    delete conn;
    WDispatchQueuedEvents();
    EXPECT_EQ(InMemory("sum.vi"), nullptr);
    WEventQueueInit(0);
}

// The posted load takes its upload from the connection and loads it.
TEST_F(FPVIUploadHoldTest, APostedUploadIsTakenFromItsConnectionWhenItLoads) {
    MainContextAs const main(Context());
    ASSERT_EQ(WEventQueueInit(1), mgNoErr);
    FPServerConnection* const conn = ConnectionWithUpload();
    ASSERT_NE(conn, nullptr);
    WDispatchQueuedEvents();
    EXPECT_EQ(conn->ParkedUploadCount(), 0u);
    EXPECT_EQ(conn->GetOpenVIRefCount(), 1);
    EXPECT_NE(InMemory("sum.vi"), nullptr);
    conn->CloseSelf(0);
    delete conn;
    WDispatchQueuedEvents();
    EXPECT_EQ(InMemory("sum.vi"), nullptr);
    WEventQueueInit(0);
}

// Two nodes in place of a data space's node table, given back when it goes.
class StandInNodes {
public:
    explicit StandInNodes(DSHeader* ds)
        : m_ds(ds), m_saved(std::exchange(ds->tableA, m_nodes)), m_count(std::exchange(ds->tableACount, 2)) {}
    ~StandInNodes() {
        m_ds->tableA = m_saved;
        m_ds->tableACount = m_count;
    }
    StandInNodes(StandInNodes const&) = delete;
    StandInNodes& operator=(StandInNodes const&) = delete;
    uint32_t At(int32_t node) const { return m_nodes[node]; }

private:
    uint32_t m_nodes[2] = {};
    DSHeader* m_ds;
    void* m_saved;
    int32_t m_count;
};

// An uploaded probe leaves the data space it probes when the connection
// closes; a hooked custom probe keeps itself from being purged, so
// without the unhook it stayed, hooked, after its client had gone.
TEST_F(FPVIUploadHoldTest, AClosingConnectionUnhooksItsUploadedProbe) {
    MainContextAs const main(Context());
    VirtualInstrument* probed = nullptr;
    ASSERT_EQ(Load(Upload(Fixture("strings.vi"), "strings.vi", 0, 9), &probed, m_debugger.get()), mgNoErr);
    ASSERT_NE(probed, nullptr);
    ASSERT_NE(probed->GetDataBlock(), nullptr);
    DSHeader* const ds = probed->GetDataBlock()->Header();
    VIReference_t probedRef = 0;
    ASSERT_EQ(GetVIRefForVI(probed, &probedRef, 0x9000, nullptr), mgNoErr);
    // The client holds the probed VI: a probe hooks only on a VI it holds.
    ASSERT_EQ(m_panel->AddVIRef(probedRef, nullptr, 0), mgNoErr);
    // The probed VI's node table is given back before its reference goes.
    {
        StandInNodes const nodes(ds);
        FPUploadRequest request;
        request.image = Upload(Fixture("sum.vi"), "sum.vi");
        SetALong(request.image.data() + 564, static_cast<int32_t>(probedRef));
        SetALong(request.image.data() + 568, 1);
        VIReference_t ref = 0;
        ASSERT_EQ(FPPLoadUploadedVI(m_panel.get(), request, 7, &ref), mgNoErr);
        VirtualInstrument* const probe = GetPanelHooks().resolveVIRef.load()(ref);
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->GetProbedDS(), ds);
        EXPECT_TRUE(ProbeHookedOn(ds));

        // The probed VI's reference is the test's to release.
        m_panel->DeleteVIRef(probedRef);
        m_panel->CloseSelf(0);
        EXPECT_FALSE(ProbeHookedOn(ds));
        EXPECT_EQ(nodes.At(1), 0u) << "the node's probe flag is cleared";
        EXPECT_FALSE(IsValidVI(probe)) << "the unhooked probe goes with its reference";
    }
    VIRefRelease(probedRef);
}

// A probe hooks only on a VI its client holds a reference of: another
// holder's reference, as the descriptor names it, hooked it on a VI the
// client was never given. It loads unhooked, as for a VI that went.
TEST_F(FPVIUploadHoldTest, AProbeOfAVITheClientWasNotGivenLoadsUnhooked) {
    MainContextAs const main(Context());
    VirtualInstrument* probed = nullptr;
    ASSERT_EQ(Load(Upload(Fixture("strings.vi"), "strings.vi", 0, 9), &probed, m_debugger.get()), mgNoErr);
    ASSERT_NE(probed, nullptr);
    ASSERT_NE(probed->GetDataBlock(), nullptr);
    DSHeader* const ds = probed->GetDataBlock()->Header();
    VIReference_t probedRef = 0;
    ASSERT_EQ(GetVIRefForVI(probed, &probedRef, 0x9000, nullptr), mgNoErr);
    {
        StandInNodes const nodes(ds);
        FPUploadRequest request;
        request.image = Upload(Fixture("sum.vi"), "sum.vi");
        SetALong(request.image.data() + 564, static_cast<int32_t>(probedRef));
        SetALong(request.image.data() + 568, 1);
        VIReference_t ref = 0;
        EXPECT_EQ(FPPLoadUploadedVI(m_panel.get(), request, 7, &ref), mgNoErr);
        VirtualInstrument* const probe = GetPanelHooks().resolveVIRef.load()(ref);
        EXPECT_NE(probe, nullptr);
        if (probe) {
            EXPECT_EQ(probe->GetProbedDS(), nullptr);
        }
        EXPECT_FALSE(ProbeHookedOn(ds));
        EXPECT_EQ(nodes.At(1), 0u) << "the node of the VI not given is not marked";
        m_panel->CloseSelf(0);
    }
    VIRefRelease(probedRef);
}

// An uploaded plain probe takes the descriptor's flags into its VI flags
// as it is hooked; another VI hooked as a probe keeps its own.
TEST_F(FPVIUploadHoldTest, AnUploadedPlainProbeTakesTheDescriptorsFlags) {
    MainContextAs const main(Context());
    VirtualInstrument* probed = nullptr;
    ASSERT_EQ(Load(Upload(Fixture("strings.vi"), "strings.vi", 0, 9), &probed, m_debugger.get()), mgNoErr);
    ASSERT_NE(probed, nullptr);
    ASSERT_NE(probed->GetDataBlock(), nullptr);
    DSHeader* const ds = probed->GetDataBlock()->Header();
    StandInNodes const nodes(ds);
    constexpr uint32_t kConvert = 0x800;
    struct Case {
        int16_t type;
        uint32_t flags;
    };
    for (Case const c : {Case{VirtualInstrument::kProbeVI, kConvert}, Case{VirtualInstrument::kStandardVI, 0}}) {
        SCOPED_TRACE(c.type);
        std::unique_ptr<VirtualInstrument> const probe(NewVIOfType(
            c.type, LinkIdentity(reinterpret_cast<unsigned char const*>("\x05" "probe"), Context(), nullptr,
                                 LinkIdentity::kArchiveUnknown)));
        ASSERT_NE(probe, nullptr);
        uint32_t const before = probe->GetVIFlags();
        EXPECT_EQ(FPPHookUploadedProbe(probe.get(), ds, 1, 3, kConvert), mgNoErr);
        EXPECT_EQ(probe->GetProbedDS(), ds);
        EXPECT_EQ(probe->GetVIFlags(), before | c.flags);
        UnhookProbeVI(probe.get());
        EXPECT_FALSE(ProbeHookedOn(ds));
    }
}

}  // namespace ZB_FILE_LOCAL
