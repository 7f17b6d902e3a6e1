// The remote-debugging server over loopback: its service name, its
// listener and service-locator entry, the admission of one debugging client
// per application instance, the accept loop past refused peers, and the
// debug lookups the main event procedure and the host listener use. The
// locator is a fake one of the test's own.
#include <gtest/gtest.h>

#include "server/remote/frontpanel/debug/RDDebugClientFixture.h"

namespace ZB_FILE_LOCAL {

using rdtest::kWaitMs;
using rdtest::Name;
using rdtest::P;
constexpr uint32_t kFPServerDbgVIState = 85;

class RDServerTest : public rdtest::RDServerFixture {};

TEST(RDServiceNameTest, TheInstanceNameIsAddedOnlyWhenItIsNotEmpty) {
    struct Case {
        char const* instance;
        char const* expected;
    };
    Case const cases[] = {
        {"", "Quarnell/Zembrol/Built Application/8.2/RemoteDebug/app.rtexe"},
        {"Second", "Quarnell/Zembrol/Built Application/8.2/RemoteDebug/app.rtexe - Second"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(RDServiceName("8.2", P(Name("app.rtexe")), P(Name(c.instance))), c.expected) << c.instance;
}

TEST_F(RDServerTest, TheMainInstanceGoesWithoutItsNameAndAnyOtherWithIt) {
    unsigned char instance[256];
    ASSERT_EQ(RDInstanceName(Context(), instance), mgNoErr);
    EXPECT_EQ(instance[0], 0) << "Main Application Instance";
    ASSERT_EQ(RDInstanceName(nullptr, instance), mgNoErr);
    EXPECT_EQ(instance[0], 0);
    ZBContext* const other = m_chain->AddContext("Second Instance");
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(RDInstanceName(other, instance), mgNoErr);
    EXPECT_EQ(TextOf(instance), "Second Instance");
}

// The look-up of a VI's debugging connection takes only a live VI object:
// a stale or foreign pointer finds none.
TEST_F(RDServerTest, TheDebuggingConnectionOfAnObjectThatIsNoVIsIsNone) {
    auto const find = GetMainEventServices().rdFindVIConnection;
    ASSERT_NE(find, nullptr);
    uint64_t notAnObject[4] = {};
    DataSpace* ds = nullptr;
    EXPECT_EQ(find(notAnObject, &ds), nullptr);
    EXPECT_EQ(find(nullptr, &ds), nullptr);
    EXPECT_EQ(ds, nullptr);
}

TEST_F(RDServerTest, ByDefaultTheServerNeitherListensNorPublishes) {
    RDProtocolGlobals* const server = StartServer(false);
    ASSERT_NE(server, nullptr);
    EXPECT_FALSE(server->Listening());
    EXPECT_EQ(server->Port(), 0);
    EXPECT_FALSE(m_locator.WaitForRequests(1, 200));
    EXPECT_EQ(server->ServiceName().rfind("Quarnell/Zembrol/Built Application/", 0), 0u);
}

TEST_F(RDServerTest, AnEnabledServerPublishesItsNameWithTheSystemChosenPort) {
    RDProtocolGlobals* const server = StartServer(true);
    ASSERT_NE(server, nullptr);
    ASSERT_TRUE(server->Listening());
    EXPECT_NE(server->Port(), 0);
    EXPECT_TRUE(server->Registered());
    std::string const name = server->ServiceName();
    EXPECT_EQ(name.find(" - "), std::string::npos);
    std::vector<std::string> const published = LocatorRequests("publish", name);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_TRUE(CarriesPort(published[0], server->Port())) << published[0];
}

TEST_F(RDServerTest, AStartThatCannotPublishFailsAndTurnsDebuggingOff) {
    UninitServiceLocatorClient();
    gSvcLocPort = 1;  // nobody listens there
    Context()->Config().debugServerEnabled = 1;
    EXPECT_NE(Context()->InitRemoteDebugProtocol(), mgNoErr);
    EXPECT_EQ(RDServerOf(Context()), nullptr);
    EXPECT_EQ(Context()->Config().debugServerEnabled, 0);
    gSvcLocPort = m_locator.Port();
}

TEST_F(RDServerTest, OneDebuggingClientIsAdmittedAndASecondIsRefusedWith1443) {
    RDProtocolGlobals* const server = StartServer(true);
    ASSERT_TRUE(server && server->Listening());
    auto const admitted = GetRTActionHooks().remoteDebugClientAdmitted;
    ASSERT_NE(admitted, nullptr);
    EXPECT_FALSE(admitted(Context()));
    EXPECT_EQ(OpenDebugClient(NewClient(), server->Port()), mgNoErr);
    FPServerConnection* const first = RDFindContextConnection(Context());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->remoteDebug);
    EXPECT_TRUE(admitted(Context()));
    auto const probesSee = gProbeHostHooks.contextHasRDConnection.load();
    ASSERT_NE(probesSee, nullptr);
    EXPECT_TRUE(probesSee(Context()));
    EXPECT_EQ(OpenDebugClient(NewClient(), server->Port()), kRDErrClientAdmitted);
    EXPECT_EQ(RDFindContextConnection(Context()), first);
    EXPECT_EQ(server->GetAcceptedCount(), 2);
}

// A debugging connection turns TCP no-delay on, as a handed-over panel
// connection does: without it each small answer of a stepping client's
// round waited for the client's delayed acknowledgement of the one before.
TEST_F(RDServerTest, ADebuggingConnectionSendsItsSmallMessagesAtOnce) {
    FPSocketCalls const saved = GetFPSocketCalls();
    static int s_on = -1;
    s_on = -1;
    GetFPSocketCalls().setNoDelay = [](MagicCookie_t socket, int32_t get, int32_t* value) {
        s_on = value ? *value : -1;
        return NCSetTCPNoDelay(socket, get, value);
    };
    wire::FPPClient& client = NewClient();
    EXPECT_NE(AdmitDebugClient(client), nullptr);
    EXPECT_EQ(s_on, 1);
    GetFPSocketCalls() = saved;
}

// A connection whose no-delay cannot be set is closed.
TEST_F(RDServerTest, ADebuggingConnectionWithoutNoDelayIsClosed) {
    FPSocketCalls const saved = GetFPSocketCalls();
    GetFPSocketCalls().setNoDelay = [](MagicCookie_t, int32_t, int32_t*) { return MgErr{ncNetErr}; };
    RDProtocolGlobals* const server = StartServer(true);
    ASSERT_TRUE(server && server->Listening());
    wire::FPPClient& client = NewClient();
    bool closed = false;
    OnClientThread([&] { closed = client.Connect(kRTTestLoopback, server->Port(), kWaitMs) && client.AwaitPeerClose(kWaitMs); });
    EXPECT_TRUE(closed);
    EXPECT_EQ(RDFindContextConnection(Context()), nullptr);
    GetFPSocketCalls() = saved;
}

TEST_F(RDServerTest, ARefusedPeerDoesNotEndTheAcceptLoop) {
    RDProtocolGlobals* const server = StartServer(true);
    ASSERT_TRUE(server && server->Listening());
    SetDebugAccess({"+10.0.0.1"});
    wire::FPPClient& refused = NewClient();
    bool closed = false;
    OnClientThread([&] {
        closed = refused.Connect(kRTTestLoopback, server->Port(), kWaitMs) && refused.AwaitPeerClose(kWaitMs);
    });
    EXPECT_TRUE(closed);
    EXPECT_EQ(server->GetAcceptedCount(), 0);
    SetDebugAccess({"+127.0.0.1"});
    EXPECT_EQ(OpenDebugClient(NewClient(), server->Port()), mgNoErr);
    EXPECT_EQ(server->GetAcceptedCount(), 1);
    EXPECT_TRUE(server->Listening());
}

TEST_F(RDServerTest, SwitchingOffAndOnRepublishesTheSameNameWithTheNewPort) {
    RDProtocolGlobals* const server = StartServer(true);
    ASSERT_TRUE(server && server->Listening());
    std::string const name = server->ServiceName();
    ASSERT_EQ(server->StopListener(), mgNoErr);
    EXPECT_FALSE(server->Listening());
    EXPECT_FALSE(server->Registered());
    EXPECT_EQ(LocatorRequests("delete", name).size(), 1u);
    ASSERT_EQ(server->StartListener(), mgNoErr);
    std::vector<std::string> const published = LocatorRequests("publish", name);
    ASSERT_EQ(published.size(), 2u);
    EXPECT_TRUE(CarriesPort(published[1], server->Port())) << published[1];
    EXPECT_EQ(OpenDebugClient(NewClient(), server->Port()), mgNoErr);
}

TEST_F(RDServerTest, ClosingTheLastTopLevelVIStopsTheServerAndClosesTheClient) {
    VirtualInstrument* const a = NewContextVI("a.vi");
    VirtualInstrument* const b = NewContextVI("b.vi");
    RDProtocolGlobals* const server = StartServer(true);
    ASSERT_TRUE(server && server->Listening());
    EXPECT_TRUE(server->HasVI(a));
    EXPECT_TRUE(server->HasVI(b));
    wire::FPPClient& client = NewClient();
    ASSERT_EQ(OpenDebugClient(client, server->Port()), mgNoErr);
    std::unique_ptr<VirtualInstrument> stranger = NewTestVI(P(Name("c.vi")));
    server->RemoveVI(stranger.get());
    server->RemoveVI(a);
    EXPECT_TRUE(server->Listening());
    server->RemoveVI(b);
    EXPECT_FALSE(server->Listening());
    EXPECT_EQ(LocatorRequests("delete", server->ServiceName()).size(), 1u);
    bool told = false;
    OnClientThread([&] {
        told = client.AwaitOp(wire::kFPPOpServerClose, kWaitMs) != nullptr && client.AwaitPeerClose(kWaitMs);
    });
    EXPECT_TRUE(told);
}

TEST_F(RDServerTest, TheLaunchedApplicationsVIsAreTakenOnce) {
    RDProtocolGlobals* const server = StartServer(false);
    ASSERT_NE(server, nullptr);
    VirtualInstrument* const launched = NewContextVI("launched.vi");
    EXPECT_FALSE(server->HasVI(launched));
    GetMainEventServices().rdAttachLaunchedVIs(Context());
    GetMainEventServices().rdAttachLaunchedVIs(Context());
    EXPECT_TRUE(server->HasVI(launched));
    server->RemoveVI(launched);
    EXPECT_FALSE(server->HasVI(launched));
}

TEST_F(RDServerTest, ADebuggingClientControllingAVIReceivesItsStepNotice) {
    VirtualInstrument* const vi = NewContextVI("stepped.vi");
    wire::FPPClient& client = NewClient();
    FPServerConnection* const conn = DebugClientControlling(client, vi, 9);
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(RDFindVIConnection(vi), conn);
    GetMainEventServices().rdNotifyVIStep(vi);
    wire::FPPFrame const* notice = nullptr;
    OnClientThread([&] { notice = client.AwaitOp(kFPServerDbgVIState, kWaitMs); });
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->ViRef(), 9u);
    RemoveAllFPObservers(vi);
}

TEST_F(RDServerTest, AVIOpenedByPathIsOfferedAndTheOpenCompletesOnTheClientsAnswer) {
    VirtualInstrument* const vi = NewOfferableVI("opened.vi");
    auto const notify = GetVIServerHooks().rdNotifyVIOpenedByRef.load();
    ASSERT_NE(notify, nullptr);
    AsyncRef* pending = nullptr;
    EXPECT_EQ(notify(vi, &Context()->App(), 0, &pending), mgNoErr) << "no debugging client yet";
    EXPECT_EQ(pending, nullptr);
    RDProtocolGlobals* const server = StartServer(true);
    ASSERT_TRUE(server && server->Listening());
    wire::FPPClient& client = NewClient();
    ASSERT_EQ(OpenDebugClient(client, server->Port()), mgNoErr);
    ASSERT_EQ(notify(vi, &Context()->App(), 0, &pending), ncInProgress);
    ASSERT_NE(pending, nullptr);
    struct Done {
        bool called = false;
        int err = -1;
    } done;
    static_cast<RDGetVIAsyncRef*>(pending)->SetCompletion(
        [](void* user, int err, unsigned char*, void*) {
            static_cast<Done*>(user)->called = true;
            static_cast<Done*>(user)->err = err;
        },
        &done);
    wire::FPPFrame const* offer = nullptr;
    uint32_t id = 0;
    OnClientThread([&] {
        offer = client.AwaitOp(kFPServerDbgDownloadVI, kWaitMs);
        if (offer) {
            id = offer->Arg(0);
            client.Send(wire::kFPPOpClientVIStateRequest, {id + 1});
            client.Send(wire::kFPPOpClientVIStateRequest, {id});
        }
    });
    ASSERT_NE(offer, nullptr);
    EXPECT_NE(id, 0u);
    // The offer names the client's reference of the VI and carries its image.
    FPServerConnection* const conn = RDFindContextConnection(Context());
    ASSERT_NE(conn, nullptr);
    EXPECT_NE(offer->ViRef(), 0u);
    EXPECT_EQ(offer->ViRef(), FPPFindVIRefOfVI(conn, vi));
    EXPECT_GT(offer->tail.size(), size_t{kFPImageDescriptorSize});
    EXPECT_TRUE(Pump([&] { return done.called; }));
    EXPECT_EQ(done.err, 0);
    // Without a waiting opener the client is told all the same.
    EXPECT_EQ(notify(vi, &Context()->App(), 0, nullptr), mgNoErr);
    wire::FPPFrame const* told = nullptr;
    OnClientThread([&] {
        told = client.Await([](wire::FPPFrame const& f) { return f.OpCode() == kFPServerDbgDownloadVI && f.Arg(0) == 0; },
                            kWaitMs);
    });
    EXPECT_NE(told, nullptr);
}

TEST_F(RDServerTest, ACloneOrAVIAlreadyDebuggedIsNeverOffered) {
    VirtualInstrument* const vi = NewContextVI("debugged.vi");
    wire::FPPClient& client = NewClient();
    ASSERT_NE(DebugClientControlling(client, vi, 2), nullptr);
    AsyncRef* pending = nullptr;
    EXPECT_EQ(RDGetVIRef(vi, &Context()->App(), &pending), mgNoErr);
    EXPECT_EQ(pending, nullptr);
    RemoveAllFPObservers(vi);
    OnClientThread([&] { client.Drain(300); });
    for (wire::FPPFrame const& f : client.frames())
        EXPECT_NE(f.OpCode(), kFPServerDbgDownloadVI);
}

TEST_F(RDServerTest, TheDebugServerPropertiesNameItAndSwitchItOnAndOff) {
    AppRefCore* const app = &Context()->App();
    LStrHandle name = nullptr;
    EXPECT_EQ(AppGetAttribute(app, 141, &name, nullptr), kAppPropNotAvailableErr);
    uint8_t running = 1;
    ASSERT_EQ(AppGetAttribute(app, 152, &running, nullptr), mgNoErr);
    EXPECT_EQ(running, 0);
    uint8_t on = 1;
    ASSERT_EQ(AppSetAttribute(app, 152, &on, nullptr), mgNoErr);
    RDProtocolGlobals* const server = RDServerOf(Context());
    ASSERT_TRUE(server && server->Listening());
    EXPECT_EQ(Context()->Config().debugServerEnabled, 1);
    ASSERT_EQ(AppGetAttribute(app, 141, &name, nullptr), mgNoErr);
    EXPECT_EQ(TextOf(name), server->ServiceName());
    ASSERT_EQ(AppGetAttribute(app, 152, &running, nullptr), mgNoErr);
    EXPECT_EQ(running, 1);
    on = 0;
    ASSERT_EQ(AppSetAttribute(app, 152, &on, nullptr), mgNoErr);
    EXPECT_FALSE(server->Listening());
    EXPECT_EQ(Context()->Config().debugServerEnabled, 0);
    ASSERT_EQ(AppGetAttribute(app, 152, &running, nullptr), mgNoErr);
    EXPECT_EQ(running, 0);
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
}

}  // namespace ZB_FILE_LOCAL

namespace ZB_FILE_LOCAL {

// Execution highlighting and a pause of a VI reach its debugging client
// with the VI's reference; a VI no client debugs tells no one.
TEST_F(RDServerTest, ADebuggingClientHearsTheHighlightingAndThePauseOfItsVI) {
    VirtualInstrument* const vi = NewContextVI("paused.vi");
    VirtualInstrument* const alone = NewContextVI("alone.vi");
    wire::FPPClient& client = NewClient();
    FPServerConnection* const conn = DebugClientControlling(client, vi, 11);
    ASSERT_NE(conn, nullptr);
    AddHiliteVINotice(alone);
    vistate::VIPause(alone);
    AddHiliteVINotice(vi);
    vistate::VIPause(vi);
    wire::FPPFrame const* hilite = nullptr;
    wire::FPPFrame const* paused = nullptr;
    OnClientThread([&] {
        hilite = client.AwaitOp(kFPServerAddHiliteVI, kWaitMs);
        paused = client.AwaitOp(kFPServerSetVIPaused, kWaitMs);
    });
    ASSERT_NE(hilite, nullptr);
    ASSERT_NE(paused, nullptr);
    EXPECT_EQ(hilite->ViRef(), 11u);
    EXPECT_EQ(paused->ViRef(), 11u);
    int n = 0;
    for (wire::FPPFrame const& f : client.frames())
        n += f.OpCode() == kFPServerAddHiliteVI || f.OpCode() == kFPServerSetVIPaused ? 1 : 0;
    EXPECT_EQ(n, 2) << "nothing for the VI no client debugs";
    RemoveAllFPObservers(vi);
}

// A stop at a breakpoint of a VI no client debugs pauses the VI where it
// is in its context's VI list, though a client debugs another VI of the
// context; that client hears nothing of it. The host, here, takes every
// notice, so only the debugging side pauses.
TEST_F(RDServerTest, AStopInAVINoClientDebugsPausesItInItsContext) {
    gDiagramDebugHooks.hostNotice.store([](VirtualInstrument*, uint32_t, int32_t, int32_t, int32_t) { return true; });
    // The context's VI list is its test set, as the linker walks it.
    saved_tables::SavedTables<GetContextServices> const services;
    GetContextServices().nextVI = [](VirtualInstrument* vi) { return vi->NextInTestSet(); };
    VirtualInstrument* const stopped = NewContextVI("stopped.vi");
    VirtualInstrument* const debugged = NewContextVI("debugged.vi");
    auto const outside = NewTestVI(P(Name("outside.vi")), Context());
    wire::FPPClient& client = NewClient();
    ASSERT_NE(DebugClientControlling(client, debugged, 4), nullptr);
    ASSERT_NE(GetMainEventServices().rdFindVIConnection, nullptr);
    EnQRunQorPauseMsgProc(stopped, 8, 3, 1);
    EnQRunQorPauseMsgProc(outside.get(), 8, 3, 1);
    EXPECT_NE(stopped->GetExecState() & kExecStatePauseBit, 0u);
    EXPECT_EQ(outside->GetExecState() & kExecStatePauseBit, 0u) << "not in its context's VI list";
    EXPECT_EQ(debugged->GetExecState() & kExecStatePauseBit, 0u);
    OnClientThread([&] { client.Drain(200); });
    for (wire::FPPFrame const& f : client.frames())
        EXPECT_NE(f.OpCode(), static_cast<uint32_t>(kFPServerShowBreakObj));
    RemoveAllFPObservers(debugged);
}

// A debugging client's request for the application's VIs, in an
// application with nothing to debug, ends at once with the transfer's end
// carrying 1444.
TEST_F(RDServerTest, ADebugTransferWithNothingToDebugEndsWith1444) {
    RDProtocolGlobals* const server = StartServer(true);
    ASSERT_TRUE(server && server->Listening());
    wire::FPPClient& client = NewClient();
    ASSERT_EQ(OpenDebugClient(client, server->Port()), mgNoErr);
    int32_t error = -1;
    OnClientThread([&] {
        if (!client.Send(kFPClientRequestDbgVIs))
            return;
        if (wire::FPPFrame const* f = client.AwaitOp(kFPDbgVIsDone, kWaitMs))
            error = f->Error();
    });
    EXPECT_EQ(error, kFPErrNothingToDebug);
    FPServerConnection* const conn = RDFindContextConnection(Context());
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(conn->dbgTransferVI, 0u);
}

// The debugging acknowledgement of the VI a transfer waits on ends the
// transfer, also when the client failed that VI, and leaves the connection
// open; another VI's acknowledgement ends nothing.
TEST_F(RDServerTest, TheDebugAcknowledgementOfTheTransfersVIEndsTheTransfer) {
    wire::FPPClient& client = NewClient();
    FPServerConnection* const conn = AdmitDebugClient(client);
    ASSERT_NE(conn, nullptr);
    conn->dbgTransferVI = 0x4242;
    ASSERT_EQ(conn->AddVIRef(0x4242, nullptr, 0), mgNoErr);
    ASSERT_EQ(conn->AddVIRef(0x4343, nullptr, 0), mgNoErr);
    std::vector<int32_t> ends;
    OnClientThread([&] {
        client.Send(kFPClientDbgDownloadVIAck, {}, {}, 0, 0x4343, 1);
        client.Send(kFPClientDbgDownloadVIAck, {}, {}, 0, 0x4242, 1);
        if (wire::FPPFrame const* f = client.AwaitOp(kFPDbgVIsDone, kWaitMs))
            ends.push_back(f->Error());
        client.Drain(100);
    });
    EXPECT_EQ(ends, std::vector<int32_t>{0});
    EXPECT_EQ(conn->dbgTransferVI, 0u);
    EXPECT_EQ(RDFindContextConnection(Context()), conn) << "the connection stays";
    int32_t dones = 0;
    for (wire::FPPFrame const& f : client.frames())
        dones += f.OpCode() == kFPDbgVIsDone ? 1 : 0;
    EXPECT_EQ(dones, 1);
}

// Once the client acknowledged the image of the VI of the transfer, a
// context without clones to show ends the transfer.
TEST_F(RDServerTest, ATransferWithNoClonesToShowEndsAfterItsVIsAcknowledgement) {
    wire::FPPClient& client = NewClient();
    FPServerConnection* const conn = AdmitDebugClient(client);
    ASSERT_NE(conn, nullptr);
    conn->dbgTransferVI = 0x4242;
    FPPContinueDbgTransfer(conn, 0x4343);
    EXPECT_EQ(conn->dbgTransferVI, 0x4242u) << "another VI's image carries nothing on";
    FPPContinueDbgTransfer(conn, 0x4242);
    EXPECT_EQ(conn->dbgTransferVI, 0u);
    int32_t error = -1;
    OnClientThread([&] {
        if (wire::FPPFrame const* f = client.AwaitOp(kFPDbgVIsDone, kWaitMs))
            error = f->Error();
    });
    EXPECT_EQ(error, 0);
}

}  // namespace ZB_FILE_LOCAL

namespace ZB_FILE_LOCAL {

constexpr int kPanels = 4;
constexpr VIReference_t kPanelRef = 0x200;

// A panel client handed over by the web server, showing a VI of its own.
struct PanelClient {
    std::unique_ptr<VirtualInstrument> vi;
    wire::FPPClient client;
    FPServerConnection* conn = nullptr;
    VIReference_t ref = 0;
    // Where the traffic to account for starts.
    size_t readFrom = 0;
    size_t sentFrom = 0;
    std::atomic<int> rounds{0};
};

// Rounds of a panel client: it signals activity on its panel (13), asks
// for its VI's state (113, answered by 22) and sends a tag record (61,
// answered by 62), all before either answer, and waits for the two
// answers; until told to stop or a round goes unanswered.
void ExchangePanelTraffic(PanelClient& p, std::atomic<bool> const& stop) {
    wire::FPPClient& c = p.client;
    while (!stop.load()) {
        size_t const mark = c.frames().size();
        if (!c.Send(kFPClientSignalFPActivity, {}, {}, 0, p.ref) ||
            !c.Send(kFPClientVIStateRequest, {}, {}, 0, p.ref) || !c.Send(kFPClientMsg61))
            return;
        int answers = 0;
        auto const answer = [&](wire::FPPFrame const& f) {
            return &f >= c.frames().data() + mark &&
                   (f.OpCode() == kFPServerVIState || f.OpCode() == kFPServerMsg62) && ++answers == 2;
        };
        if (!c.Await(answer, kWaitMs))
            return;
        ++p.rounds;
    }
}

// The panel clients' rounds, each on a thread of its own, until Stop; the
// test's thread pumps meanwhile as it serves its own clients.
class PanelTraffic {
public:
    explicit PanelTraffic(std::vector<std::unique_ptr<PanelClient>>& panels) {
        for (auto& p : panels)
            m_threads.emplace_back([this, client = p.get()] {
                ExchangePanelTraffic(*client, m_stop);
                ++m_ended;
            });
    }
    ~PanelTraffic() { Stop(); }
    // The rounds in progress end; pumps until every client has ended.
    void Stop() {
        m_stop = true;
        EXPECT_TRUE(FPPump([&] { return m_ended.load() == static_cast<int>(m_threads.size()); }, 3 * kWaitMs));
        for (std::thread& t : m_threads)
            if (t.joinable())
                t.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_ended{0};
    std::vector<std::thread> m_threads;
};

// A VI with a breakpoint at node 2 whose top element runs in a context of
// the test's, shown under reference 9 on a debugging client that controls
// it.
class RDElementStopTest : public RDServerTest {
protected:
    static constexpr VIReference_t kRef = 9;
    void SetUp() override {
        RDServerTest::SetUp();
        ASSERT_EQ(InitTDTable(), mgNoErr);
        m_t.Make("\x08" "break.vi", Context());
        if (HasFatalFailure())
            return;
        s_vi = m_t.vi.get();
        // The posted notice finds the VI again by its link object.
        MgErr err = 1;
        ASSERT_NE(NewVILinkObj(&err, nullptr, s_vi, kVIFileKind, s_vi->Identity()), nullptr);
        ASSERT_EQ(err, mgNoErr);
        m_saved = GetPanelHooks().resolveVIRef.load();
        GetPanelHooks().resolveVIRef.store([](VIReference_t ref) {
            if (ref == kRef)
                return s_vi;
            return ref >= kPanelRef && ref < kPanelRef + kPanels ? s_panelVIs[ref - kPanelRef] : nullptr;
        });
        ASSERT_EQ(InitPrEQ(&m_rq, 0), mgNoErr);
        m_home.runQueue = &m_rq;
        DSHeader* const h = m_t.ds->Header();
        m_table[2] = 0x01;
        h->tableA = m_table;
        h->tableACount = 8;
        m_element = &h->topElement;
        m_element->index = 1;
        m_element->ds = h;
        m_element->owner = &m_home;
        m_conn = DebugClientControlling(m_client, s_vi, static_cast<int32_t>(kRef));
        ASSERT_NE(m_conn, nullptr);
        ASSERT_EQ(m_conn->AddVIRef(kRef, nullptr, 0), mgNoErr);
    }
    void TearDown() override {
        gFP.netLoadLogging = 0;
        for (auto& p : m_panels) {
            RemoveAllFPObservers(p->vi.get());
            p->client.Close();
        }
        m_web.Stop();
        if (m_t.ds && m_element) {
            DSHeader* const h = m_t.ds->Header();
            DSSingleStepEmptyIntoRunQ(h);
            ReleaseParkedElementsLocked(h);
            RemExecQ(&m_rq, m_element);
            // The wait queue a stop made, as the VI's disposal frees it.
            DisposeDebugState(h);
            h->tableA = nullptr;
            h->tableACount = 0;
            RemoveAllFPObservers(m_t.vi.get());
        }
        if (m_conn)
            m_conn->DeleteVIRef(kRef);
        DisposePrEQ(&m_rq);
        GetPanelHooks().resolveVIRef.store(m_saved);
        // The VI goes as in its own disposal: its link object first.
        if (m_t.vi)
            if (LinkObj* const obj = m_t.vi->GetLinkObj()) {
                m_t.vi->SetVIFlags3(m_t.vi->GetVIFlags3() | kVIDisposingWithLinkObjs);
                obj->RemoveNoRecurse();
            }
        m_t.Drop();
        s_vi = nullptr;
        RDServerTest::TearDown();
        m_panels.clear();
        for (VirtualInstrument*& vi : s_panelVIs)
            vi = nullptr;
        DisposeTDTable();
    }
    int32_t Queued() const { return m_rq.runQ->count; }
    // The element stops at node 2 and the client reads the stop.
    wire::FPPFrame Stop() {
        EXPECT_EQ(SingleNodeExec(m_element, 0, 0, 0, 2, 3), 1);
        wire::FPPFrame stop;
        OnClientThread([&] {
            if (wire::FPPFrame const* f = m_client.AwaitOp(kFPServerDoMultiDebugStep, kWaitMs))
                stop = *f;
        });
        return stop;
    }

    // Panel clients through the engine's web server, each controlling a VI
    // of its own under a reference of the panel range; logging of their
    // traffic on.
    void OpenPanels() {
        ASSERT_NO_FATAL_FAILURE(m_web.Start(m_box));
        for (int i = 0; i < kPanels; ++i) {
            std::string const name = Name(("panel" + std::to_string(i) + ".vi").c_str());
            m_panels.push_back(std::make_unique<PanelClient>());
            PanelClient& p = *m_panels.back();
            p.vi = NewTestVI(P(name));
            s_panelVIs[i] = p.vi.get();
            p.ref = kPanelRef + static_cast<VIReference_t>(i);
            p.conn = FPConnectOpened(p.client, m_web.Port());
            ASSERT_NE(p.conn, nullptr);
            ASSERT_EQ(p.conn->AddVIRef(p.ref, P(name), 0), mgNoErr);
            ASSERT_EQ(AddRemoteFPObserver(p.vi.get(), p.conn, 1, static_cast<int32_t>(p.ref), 0), mgNoErr);
            FindRemoteFPObserver(p.vi.get(), p.conn)->SetFPObserverStatus(kFPObsControl);
            p.readFrom = p.client.frames().size();
            p.sentFrom = p.client.sent().size();
        }
        gFP.netLoadLogging = 1;
    }

    static inline VirtualInstrument* s_vi = nullptr;
    static inline VirtualInstrument* s_panelVIs[kPanels] = {};
    VirtualInstrument* (*m_saved)(VIReference_t) = nullptr;
    DataServicesScope m_dataServices;
    EngineTDServices m_tdServices;
    FPTestVI m_t;
    uint32_t m_table[8] = {};
    PrEQ m_rq;
    ExecContext m_home{};
    QElement* m_element = nullptr;
    wire::FPPClient m_client;
    FPServerConnection* m_conn = nullptr;
    LoopbackWebServer m_web;
    std::vector<std::unique_ptr<PanelClient>> m_panels;
};

TEST_F(RDElementStopTest, TheClientReadsTheStopAndReleasesTheElementWhichRunsOn) {
    wire::FPPFrame const stop = Stop();
    ASSERT_EQ(stop.OpCode(), static_cast<uint32_t>(kFPServerDoMultiDebugStep));
    EXPECT_EQ(stop.ViRef(), kRef);
    ASSERT_EQ(stop.tail.size(), 56u);
    wire::Reader r(stop.tail);
    uint32_t words[14];
    for (uint32_t& w : words)
        w = r.U32();
    EXPECT_EQ(words[5], 1u);  // the element's index
    DSHeader* const h = m_t.ds->Header();
    EXPECT_EQ(DSSingleStepCount(h), 1);
    EXPECT_EQ(ExecQCount(h->waitQueue), 0);
    EXPECT_EQ(Queued(), 0);
    wire::FPPFrame const* ack = nullptr;
    OnClientThread([&] {
        uint32_t const seqNo = m_client.nextSeqNo;
        if (m_client.Send(kFPDeQSSQ, {}, stop.tail, 0, kRef))
            ack = m_client.AwaitRefSeq(seqNo, kWaitMs);
    });
    ASSERT_NE(ack, nullptr);
    EXPECT_EQ(ack->OpCode(), static_cast<uint32_t>(kFPDeQSSQAck));
    EXPECT_EQ(ack->Error(), 0);
    EXPECT_TRUE(Pump([&] { return Queued() == 1; }));
    EXPECT_EQ(DSSingleStepCount(h), 0);
}

TEST_F(RDElementStopTest, TheEndOfDebuggingLetsTheElementsTheClientHoldsGoOn) {
    ASSERT_EQ(Stop().OpCode(), static_cast<uint32_t>(kFPServerDoMultiDebugStep));
    EXPECT_EQ(Queued(), 0);
    auto const ended = gExecDebugHooks.remoteDebuggingEnded.load();
    ASSERT_NE(ended, nullptr);
    ended(m_t.vi.get());
    EXPECT_EQ(Queued(), 1);
    EXPECT_EQ(DSSingleStepCount(m_t.ds->Header()), 0);
}

TEST_F(RDElementStopTest, WithoutADebuggingClientTheElementStaysParkedForTheLocalDebugger) {
    RemoveAllFPObservers(m_t.vi.get());
    EXPECT_EQ(SingleNodeExec(m_element, 0, 0, 0, 2, 3), 1);
    DSHeader* const h = m_t.ds->Header();
    EXPECT_EQ(FirstInExecQ(h->waitQueue), m_element);
    EXPECT_EQ(DSSingleStepCount(h), -1);  // no queue was made
    EXPECT_EQ(Queued(), 0);
}

// The VI's probe 1: a 32-bit integer that the loop changes at each step.
struct SteppedProbe {
    static inline int32_t value = 0;
    static inline TDR type;
    static bool Find(DSHeader*, int32_t probe, bool, void** data, TDR* out) {
        if (probe != 1)
            return false;
        *data = &value;
        *out = type;
        return true;
    }
};

// A looping VI stopped at its breakpoint 500 times: at each stop the client
// sets the breakpoint's node flag again (73), reads the probe (79) and lets
// the element step on (75), while four panel clients on other VIs exchange
// requests and answers from their own threads. Every request is answered
// once, the debugging client's under its own sequence number and each
// panel's in the order asked, each probe value is the VI's at that stop,
// nothing stays queued or pending, and the net-load report of each
// connection counts every byte its client read and sent.
TEST_F(RDElementStopTest, FiveHundredSteppedRoundsAreEachAnsweredOnceWithTheVIsValueAtThatStep) {
    constexpr int kRounds = 500;
    ASSERT_NO_FATAL_FAILURE(OpenPanels());
    SteppedProbe::type = FromFlat(flat::I32());
    GetRTBuildHooks().findProbeValue = SteppedProbe::Find;
    DSHeader* const h = m_t.ds->Header();
    struct Asked {
        uint32_t seqNo;
        uint32_t answer;
    };
    std::vector<Asked> asked;
    uint32_t lastStop = 0;
    // A debugging connection's traffic is logged by its server's switch.
    RDProtocolGlobals* const server = RDServerOf(Context());
    ASSERT_NE(server, nullptr);
    server->netLoadLogging = 1;
    size_t const readFrom = m_client.frames().size();
    size_t const sentFrom = m_client.sent().size();
    std::optional<PanelTraffic> traffic(std::in_place, m_panels);
    // Every panel client has had a round answered before the first stop.
    EXPECT_TRUE(Pump([&] {
        for (auto const& p : m_panels)
            if (p->rounds.load() == 0)
                return false;
        return true;
    }));
    std::vector<int> roundsBefore;
    for (auto const& p : m_panels)
        roundsBefore.push_back(p->rounds.load());
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        SteppedProbe::value = round * 7919 + 1;
        ASSERT_EQ(SingleNodeExec(m_element, 0, 0, 0, 2, 3), 1);
        wire::FPPFrame stop, flags, probe, step;
        OnClientThread([&] {
            wire::FPPFrame const* f = m_client.Await(
                [&](wire::FPPFrame const& g) { return g.OpCode() == kFPServerDoMultiDebugStep && g.SeqNo() > lastStop; },
                kWaitMs);
            if (!f)
                return;
            stop = *f;
            // The request, its answer's op-code; the answer.
            auto const ask = [&](uint32_t op, std::vector<uint32_t> const& args, wire::Bytes const& tail,
                                 int32_t error, uint32_t answer, wire::FPPFrame* out) {
                uint32_t const seqNo = m_client.nextSeqNo;
                asked.push_back({seqNo, answer});
                if (m_client.Send(op, args, tail, 0, kRef, error))
                    if (wire::FPPFrame const* g = m_client.AwaitRefSeq(seqNo, kWaitMs))
                        *out = *g;
            };
            ask(kFPSetDSNodeDBGFlags, {2, 0x01, 1}, {}, round, kFPSetDSNodeDBGFlagsAck, &flags);
            ask(kFPClientGetProbeValue, {1}, {}, 0, kFPServerProbeValue, &probe);
            ask(kFPDeQSSQ, {}, stop.tail, 0, kFPDeQSSQAck, &step);
        });
        ASSERT_EQ(stop.OpCode(), static_cast<uint32_t>(kFPServerDoMultiDebugStep));
        lastStop = stop.SeqNo();
        EXPECT_EQ(flags.OpCode(), static_cast<uint32_t>(kFPSetDSNodeDBGFlagsAck));
        EXPECT_EQ(flags.Error(), round);
        ASSERT_EQ(probe.OpCode(), static_cast<uint32_t>(kFPServerProbeValue));
        EXPECT_EQ(probe.Error(), 0);
        wire::Reader value(probe.tail);
        EXPECT_EQ(value.I32(), SteppedProbe::value);
        EXPECT_EQ(step.OpCode(), static_cast<uint32_t>(kFPDeQSSQAck));
        EXPECT_EQ(step.Error(), 0);
        ASSERT_TRUE(Pump([&] { return Queued() == 1; }));
        EXPECT_EQ(DSSingleStepCount(h), 0);
        RemExecQ(&m_rq, m_element);
    }
    // The panel clients went on exchanging through the rounds.
    for (size_t i = 0; i < m_panels.size(); ++i)
        EXPECT_GT(m_panels[i]->rounds.load(), roundsBefore[i]) << "panel " << i;
    traffic.reset();
    // Each request's answer came once, of its kind.
    std::vector<wire::FPPFrame> const& frames = m_client.frames();
    for (Asked const& a : asked) {
        int answers = 0;
        for (wire::FPPFrame const& f : frames)
            if (f.RefSeqNo() == a.seqNo && f.OpCode() == a.answer)
                ++answers;
        EXPECT_EQ(answers, 1) << a.seqNo;
    }
    EXPECT_EQ(asked.size(), 3u * kRounds);
    EXPECT_EQ(m_table[2], 0x01u);
    EXPECT_EQ(m_conn->AsyncRefs().Count(), 0);
    EXPECT_TRUE(Pump([&] { return m_conn->writeQueue.Count() == 0; }));
    // A last request, not acknowledged, shows the server has read all the
    // client sent before it.
    wire::FPPFrame last;
    OnClientThread([&] {
        m_client.autoAck = false;
        uint32_t const seqNo = m_client.nextSeqNo;
        if (m_client.Send(kFPSetDSNodeDBGFlags, {2, 0x01, 1}, {}, 0, kRef))
            if (wire::FPPFrame const* g = m_client.AwaitRefSeq(seqNo, kWaitMs))
                last = *g;
        m_client.Drain(200);
    });
    EXPECT_EQ(last.OpCode(), static_cast<uint32_t>(kFPSetDSNodeDBGFlagsAck));
    // Each panel's last request, answered, shows the server has read all
    // its client sent.
    for (auto const& p : m_panels)
        FPStep(p->client, [&](wire::FPPClient& c) {
            c.autoAck = false;
            size_t const mark = c.frames().size();
            if (c.Send(kFPClientVIStateRequest, {}, {}, 0, p->ref))
                c.Await([&](wire::FPPFrame const& f) {
                    return &f >= c.frames().data() + mark && f.OpCode() == kFPServerVIState;
                }, kWaitMs);
            c.Drain(200);
        });
    // Every panel request was answered once and in the order asked.
    for (size_t i = 0; i < m_panels.size(); ++i) {
        SCOPED_TRACE("panel " + std::to_string(i));
        PanelClient const& p = *m_panels[i];
        std::vector<uint32_t> asked;
        for (size_t k = p.sentFrom; k < p.client.sent().size(); ++k)
            if (uint32_t const op = p.client.sent()[k].opCode; op == kFPClientVIStateRequest || op == kFPClientMsg61)
                asked.push_back(op);
        std::vector<uint32_t> answered;
        for (size_t k = p.readFrom; k < p.client.frames().size(); ++k) {
            wire::FPPFrame const& f = p.client.frames()[k];
            if (f.OpCode() == kFPServerVIState || f.OpCode() == kFPServerMsg62)
                answered.push_back(f.OpCode());
            if (f.OpCode() == kFPServerVIState) {
                EXPECT_EQ(f.ViRef(), p.ref);
            }
        }
        ASSERT_EQ(asked.size(), 2u * static_cast<size_t>(p.rounds.load()) + 1);
        ASSERT_EQ(answered.size(), asked.size());
        for (size_t k = 0; k < asked.size(); ++k)
            ASSERT_EQ(answered[k], asked[k] == kFPClientVIStateRequest ? kFPServerVIState : kFPServerMsg62) << k;
    }
    UHandle report = nullptr;
    ASSERT_EQ(FPGetNetLoadData(0, &report, 1), mgNoErr);
    int32_t n = 0;
    FPConnectionLoad const debugging = FPReportedLoad(&report, m_conn->port, &n);
    uint32_t const reportedSent = debugging.connection.sent + debugging.panels.sent;
    uint32_t const reportedReceived = debugging.connection.received + debugging.panels.received;
    FPConnectionLoad const counted = FPClientCountedLoad(m_client, readFrom, sentFrom);
    uint32_t const read = counted.connection.sent + counted.panels.sent;
    uint32_t const sent = counted.connection.received + counted.panels.received;
    EXPECT_GT(n, 0);
    EXPECT_EQ(reportedSent, read);
    EXPECT_EQ(reportedReceived, sent);
    EXPECT_EQ(debugging, counted);
    // Each panel connection's report: its own element and its VI's.
    for (size_t i = 0; i < m_panels.size(); ++i) {
        PanelClient const& p = *m_panels[i];
        int32_t elements = 0;
        FPConnectionLoad const panelCounted = FPClientCountedLoad(p.client, p.readFrom, p.sentFrom);
        EXPECT_EQ(FPReportedLoad(&report, p.conn->port, &elements), panelCounted) << "panel " << i;
        EXPECT_EQ(elements, 2) << "panel " << i;
        EXPECT_GT(panelCounted.connection.sent, 0u) << "panel " << i;
        EXPECT_GT(panelCounted.panels.sent, 0u) << "panel " << i;
        EXPECT_GT(panelCounted.panels.received, 0u) << "panel " << i;
    }
    ZBDataPtr(GetBuiltInTD(kFPNetLoadArrayEntry), &report).DeflateData();
    server->netLoadLogging = 0;
    SteppedProbe::type = TDR();
}

}  // namespace ZB_FILE_LOCAL
