// The VI server's methods of the remote-panel server, called on the
// application and on a VI once the front-panel services are installed:
// each answers what the front-panel side reports or does.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "context/app/TargetRefRequests.h"
#include "context/support/ContextChain.h"
#include "data/dataptr/ZBDataPtr.h"
#include "data/support/DataServicesScope.h"
#include "manager/report/LStr.h"
#include "manager/time/TimeManager.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/FPNetLoadTotal.h"
#include "server/remote/frontpanel/FPTestVI.h"
#include "server/remote/frontpanel/connection/FPNetLoadReport.h"
#include "server/remote/frontpanel/connection/FPProtocolGlobals.h"
#include "server/remote/frontpanel/packet/FPPacket.h"
#include "server/vis/app/AppMethods.h"
#include "server/vis/app/AppRemotePanelMethods.h"
#include "server/vis/app/AppServerHooks.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/vi/VIMethods.h"
#include "support/HookSlotsRestored.h"
#include "support/LStrTestSupport.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/support/EngineTDServices.h"

namespace ZB_FILE_LOCAL {

// Calls the application and VI methods by selector, the way a caller of the VI server would, and
// compares their answers with those of the front-panel functions called directly. The fixture
// makes one VI, lets every reference from kFirstRef up resolve to it, and connects real loopback
// clients that observe its panel. Exchange then produces traffic for the load reports, while the
// observer list feeds the status and disconnect methods. Arguments travel as addresses in
// parameter records, so results land in the test's own variables. The last test needs no server
// and checks the time conversion by itself.
constexpr uint32_t kSignalActivity = 13;
// Lower bound of the references the resolver accepts; the clients take theirs from 0x201 up.
constexpr VIReference_t kFirstRef = 0x200;
// A Pascal string: the first byte, 0x0A, is the length of the ten characters that follow.
unsigned char const kVIName[] = "\x0A" "methods.vi";

// Kept on the heap by the fixture, so a Client& obtained from one OpenClient call stays valid when
// a later call grows the vector.
struct Client {
    wire::FPPClient client;
    FPServerConnection* conn = nullptr;
    VIReference_t ref = 0;
};

// A null handle reads as empty text. The length comes from cnt, not from a terminating zero.
std::string Text(ZBDataPtr const& p) {
    auto const h = reinterpret_cast<LStrHandle>(p.GetHandle());
    return h ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt)) : std::string();
}

// Compares times by whole seconds only; the fraction is dropped.
int64_t Seconds(ZBDataPtr const& p) {
    FixedPoint128 t;
    p.GetTimestamp(&t);
    return t.Integer();
}

// An array handle begins with its 32-bit element count. A null handle counts as an empty array, so
// a report that was never filled gives 0.
int32_t Count(UHandle h) {
    int32_t n = 0;
    if (h)
        std::memcpy(&n, *h, sizeof n);
    return n;
}

// A report array of a built-in entry, freed with its handles.
class Report {
public:
    explicit Report(int32_t entry) : m_entry(entry) {}
    // Looks the entry up again, so the type table must still exist. Reports are locals of the
    // tests and are destroyed before TearDown disposes of the table.
    ~Report() { ZBDataPtr(GetBuiltInTD(m_entry), &m_h).DeflateData(); }
    // A copy would hold the same handle and free it a second time.
    Report(Report const&) = delete;
    Report& operator=(Report const&) = delete;
    // Methods get the address of the handle, because they may have to allocate the array and store
    // its handle here.
    UHandle* Var() { return &m_h; }
    int32_t Count() const { return ZB_FILE_LOCAL::Count(m_h); }
    ZBDataPtr Elt(int32_t i) { return ZBDataPtr(GetBuiltInTD(m_entry), &m_h).Elt(i); }

private:
    int32_t m_entry;
    UHandle m_h = nullptr;
};

// Turns the list into parameter records in order; the first slot is null in every call here and
// the arguments start at index 1. At most 8 entries fit. The record count is the list's length, so
// leaving out a trailing argument differs from passing null for it, and the tests use both forms.
MgErr CallApp(int32_t selector, std::initializer_list<void*> data) {
    ZBObjParamRec recs[8];
    int32_t n = 0;
    for (void* d : data)
        recs[n++].data = d;
    return AppDoMethodImplementation(nullptr, selector, n, recs, PropMethOptions(), nullptr, nullptr, nullptr);
}

class FPVIServerMethodsTest : public FPLoopbackTest {
protected:
    void SetUp() override {
        FPLoopbackTest::SetUp();
        ASSERT_EQ(InitTDTable(), mgNoErr);
        m_chain = std::make_unique<ContextChain>(NewTarget("RT", "localhost"));
        m_t.Make(kVIName, m_chain->context);
        // A failed ASSERT inside Make returns only from Make, so SetUp has to stop here itself
        // before it uses the VI.
        if (HasFatalFailure())
            return;
        // Static, because the resolver is a lambda without captures and cannot reach the fixture's
        // members.
        s_vi = m_t.vi.get();
        m_ref.vi = m_t.vi.get();
        GetPanelHooks().resolveVIRef.store([](VIReference_t ref) { return ref >= kFirstRef ? s_vi : nullptr; });
    }
    // Logging stops and the observers are removed while VI and connections both exist. The clients
    // close before the base class closes the server's side, and the VI is dropped only after that,
    // when no connection is left to refer to it.
    void TearDown() override {
        gFP.netLoadLogging = 0;
        RemoveAllFPObservers(m_t.vi.get());
        for (auto& c : m_clients)
            c->client.Close();
        FPLoopbackTest::TearDown();
        m_t.Drop();
        m_chain.reset();
        DisposeTDTable();
    }

    // A client that shows the VI's panel.
    Client& OpenClient() {
        m_clients.push_back(std::make_unique<Client>());
        Client& c = *m_clients.back();
        c.conn = ConnectOpened(c.client);
        EXPECT_NE(c.conn, nullptr);
        c.client.autoAck = false;
        // The client is already in the vector, so the first gets 0x201 and the second 0x202. Each
        // reference is distinct, yet all resolve to the one VI.
        c.ref = kFirstRef + static_cast<VIReference_t>(m_clients.size());
        EXPECT_EQ(c.conn->AddVIRef(c.ref, kVIName, 0), mgNoErr);
        EXPECT_EQ(AddRemoteFPObserver(m_t.vi.get(), c.conn, 1, static_cast<int32_t>(c.ref), 0), mgNoErr);
        return c;
    }

    // Keep-alives and panel messages from the client, a panel message back.
    void Exchange(Client& c) {
        // Taken before anything is sent, so the wait below counts only the two messages of this
        // exchange.
        size_t const before = c.conn->receivedMsgs.size();
        Step(c.client, [&](wire::FPPClient& client) {
            client.SendKeepAlive();
            client.Send(kSignalActivity, {}, {}, 0, c.ref);
        });
        // The step ends when the client has sent, which does not mean the server has read. Waiting
        // for two more received messages makes sure that both the connection's and the panel's
        // traffic has arrived.
        EXPECT_TRUE(FPPump([&] { return c.conn->receivedMsgs.size() >= before + 2; }));
        EXPECT_EQ(Send(c.conn, kFPServerVIRunning, {}, c.ref), mgNoErr);
        Step(c.client, [&](wire::FPPClient& client) { client.AwaitOp(kFPServerVIRunning, kFPWaitMs); });
    }

    MgErr CallVI(int32_t selector, std::initializer_list<void*> data) {
        ZBObjParamRec recs[8];
        int32_t n = 0;
        for (void* d : data)
            recs[n++].data = d;
        return VIDoMethod(&m_ref, selector, n, recs, PropMethOptions(), nullptr, nullptr, nullptr);
    }

    static inline VirtualInstrument* s_vi = nullptr;
    // As a member it is built before SetUp runs and destroyed after TearDown, so it spans every
    // store into the hook slots made in between.
    HookSlotsRestored const m_hooks;
    DataServicesScope m_dataServices;
    EngineTDServices m_tdServices;
    std::unique_ptr<ContextChain> m_chain;
    FPTestVI m_t;
    VIRef m_ref{};
    std::vector<std::unique_ptr<Client>> m_clients;
};

// Both reports name the same elements with the same traffic.
void ExpectSameLoad(Report& got, Report& want) {
    // Ends the comparison on unequal counts, which keeps the loop from indexing past the shorter
    // report.
    ASSERT_EQ(got.Count(), want.Count());
    for (int32_t i = 0; i < want.Count(); ++i) {
        ZBDataPtr const g = got.Elt(i);
        ZBDataPtr const w = want.Elt(i);
        EXPECT_EQ(Text(g.Elt(0)), Text(w.Elt(0))) << i;
        EXPECT_EQ(Text(g.Elt(1)), Text(w.Elt(1))) << i;
        EXPECT_EQ(g.Elt(2).GetI32(), w.Elt(2).GetI32()) << i;
        for (int32_t field : {3, 4}) {
            EXPECT_EQ(FPNetLoadTotal(g.Elt(field)), FPNetLoadTotal(w.Elt(field))) << i << " " << field;
            EXPECT_EQ(Seconds(g.Elt(field).Elt(0)), Seconds(w.Elt(field).Elt(0))) << i << " " << field;
            EXPECT_EQ(g.Elt(field).Elt(1).GetI32(), w.Elt(field).Elt(1).GetI32()) << i << " " << field;
        }
    }
}

TEST_F(FPVIServerMethodsTest, TheServersNetLoadIsTheReportOfItsConnections) {
    Client& c = OpenClient();
    gFP.netLoadLogging = 1;
    Exchange(c);
    double since = 0;
    double now = 0;
    Report got(kFPNetLoadArrayEntry);
    // The returned time must lie between two clock readings, one before and one after the call, so
    // a second ticking over in between does no harm.
    uint32_t const before = TimeInSecs();
    ASSERT_EQ(CallApp(2030, {nullptr, &since, &now, got.Var()}), mgNoErr);
    EXPECT_GE(now, static_cast<double>(before));
    EXPECT_LE(now, static_cast<double>(TimeInSecs()));
    Report want(kFPNetLoadArrayEntry);
    ASSERT_EQ(FPGetNetLoadData(0, want.Var(), 1), mgNoErr);
    // One client showing one panel gives two elements: one for the connection itself, one for its
    // panel.
    ASSERT_EQ(want.Count(), 2);
    // Guards against an empty comparison: two reports full of zeros would match as well.
    EXPECT_GT(FPNetLoadTotal(want.Elt(1).Elt(4)), 0u);
    ExpectSameLoad(got, want);
    // No connection of this engine is a client's.
    Report clients(kFPNetLoadArrayEntry);
    ASSERT_EQ(CallApp(2034, {nullptr, &since, &now, clients.Var()}), mgNoErr);
    EXPECT_EQ(clients.Count(), 0);
}

// A time later than every second logged gives reports without counts that
// start at that time, however many times 2^32 it lies above it.
TEST_F(FPVIServerMethodsTest, TheNetLoadStartsAtTheTimeAskedForInClockSeconds) {
    // The full report is taken first to learn which logs hold counts; only those can show the
    // requested start time.
    Client& c = OpenClient();
    gFP.netLoadLogging = 1;
    Exchange(c);
    Report all(kFPNetLoadArrayEntry);
    ASSERT_EQ(FPGetNetLoadData(0, all.Var(), 1), mgNoErr);
    ASSERT_EQ(all.Count(), 2);
    uint32_t const later = TimeInSecs() + 1000;
    // All four name the same clock second, since the fraction is cut and multiples of 2^32 fall
    // away. Were later 1000, the values 1000.75, 4294968296 and -8589933592 would each become
    // 1000.
    for (double since : {static_cast<double>(later), later + 0.75, later + 4294967296.0, later - 8589934592.0}) {
        Report got(kFPNetLoadArrayEntry);
        ASSERT_EQ(CallApp(2030, {nullptr, &since, nullptr, got.Var()}), mgNoErr) << since;
        ASSERT_EQ(got.Count(), 2) << since;
        int logged = 0;
        for (int32_t i = 0; i < 2; ++i)
            for (int32_t field : {3, 4}) {
                EXPECT_EQ(FPNetLoadTotal(got.Elt(i).Elt(field)), 0u) << since;
                // A log that never counted starts at the present instead.
                if (FPNetLoadTotal(all.Elt(i).Elt(field)) == 0)
                    continue;
                ++logged;
                EXPECT_EQ(Seconds(got.Elt(i).Elt(field).Elt(0)), int64_t{later}) << since;
            }
        // Two elements with two directions make four logs. At least three must have counted, so
        // the start time is really checked and not skipped throughout.
        EXPECT_GE(logged, 3) << since;
    }
}

TEST_F(FPVIServerMethodsTest, WithoutAReportOnlyTheTimeIsGiven) {
    OpenClient();
    double since = 0;
    // A negative start value proves that the method wrote the time; 0 or an untouched variable
    // would fail the check.
    double now = -1;
    ASSERT_EQ(CallApp(2030, {nullptr, &since, &now}), mgNoErr);
    EXPECT_GT(now, 0);
    now = -1;
    // Here the report is passed as null, while the call above leaves it out altogether; both must
    // succeed.
    ASSERT_EQ(CallApp(2034, {nullptr, nullptr, &now, nullptr}), mgNoErr);
    EXPECT_GT(now, 0);
}

TEST_F(FPVIServerMethodsTest, TheVIsClientsAreItsObserversWithTheController) {
    OpenClient();
    Client& b = OpenClient();
    // Control goes to the second client, so its port identifies the controlling entry whatever
    // order the list has.
    FindRemoteFPObserver(m_t.vi.get(), b.conn)->SetFPObserverStatus(kFPObsControl);
    Report got(kFPConnStatusArrayEntry);
    // 7 is no valid index for two clients, so a variable left unwritten fails the range check
    // further down.
    int32_t controller = 7;
    ASSERT_EQ(CallVI(1072, {nullptr, got.Var(), &controller}), mgNoErr);
    Report want(kFPConnStatusArrayEntry);
    int32_t wantController = 7;
    ASSERT_EQ(FPGetVIConnectionStatus(m_t.vi.get(), want.Var(), &wantController), mgNoErr);
    ASSERT_EQ(want.Count(), 2);
    ASSERT_EQ(got.Count(), 2);
    EXPECT_EQ(controller, wantController);
    ASSERT_TRUE(controller == 0 || controller == 1) << controller;
    EXPECT_EQ(got.Elt(controller).Elt(3).GetI32(), b.conn->port);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Text(got.Elt(i).Elt(0)), "methods.vi");
        // The name the client sent when it opened the connection.
        EXPECT_EQ(Text(got.Elt(i).Elt(2)), "client");
        for (int32_t field : {3, 4})
            EXPECT_EQ(got.Elt(i).Elt(field).GetI32(), want.Elt(i).Elt(field).GetI32()) << i << " " << field;
        for (int32_t field : {5, 6, 7})
            EXPECT_EQ(Seconds(got.Elt(i).Elt(field)), Seconds(want.Elt(i).Elt(field))) << i << " " << field;
    }
    // 1 - controller is the other of the two indexes, 0 for 1 and 1 for 0; that entry must belong
    // to the first client.
    EXPECT_NE(got.Elt(1 - controller).Elt(3).GetI32(), b.conn->port);
}

TEST_F(FPVIServerMethodsTest, WithoutAListNoClientHoldsControl) {
    Client& c = OpenClient();
    FindRemoteFPObserver(m_t.vi.get(), c.conn)->SetFPObserverStatus(kFPObsControl);
    int32_t controller = 7;
    // The controller is an index into the list, so without a list the answer is -1 even though an
    // observer does hold control.
    ASSERT_EQ(CallVI(1072, {nullptr, nullptr, &controller}), mgNoErr);
    EXPECT_EQ(controller, -1);
    Report got(kFPConnStatusArrayEntry);
    ASSERT_EQ(CallVI(1072, {nullptr, got.Var()}), mgNoErr);
    EXPECT_EQ(got.Count(), 1);
}

TEST_F(FPVIServerMethodsTest, ClosingAClientsConnectionTakesOnlyItsPanel) {
    Client& a = OpenClient();
    Client& b = OpenClient();
    LStrHolder const addressText = HeldLStr("127.0.0.1");
    LStrHandle address = addressText.get();
    // Both clients come from the same address; the port alone decides which of them loses its
    // panel.
    int32_t port = b.conn->port;
    ASSERT_EQ(CallVI(1073, {nullptr, &address, &port}), mgNoErr);
    bool closed = false;
    Step(b.client, [&](wire::FPPClient& client) { closed = client.AwaitOp(kFPServerClosePanel, kFPWaitMs); });
    EXPECT_TRUE(closed);
    EXPECT_EQ(FindRemoteFPObserver(m_t.vi.get(), b.conn), nullptr);
    EXPECT_NE(FindRemoteFPObserver(m_t.vi.get(), a.conn), nullptr);
    // The observer is already gone, so the same request now finds nothing to close and reports an
    // argument error.
    EXPECT_EQ(CallVI(1073, {nullptr, &address, &port}), mgArgErr) << "no panel left on that client";
}

TEST_F(FPVIServerMethodsTest, AClientNotNamedOrNotThereIsInvalid) {
    Client& c = OpenClient();
    int32_t port = c.conn->port;
    LStrHolder const emptyText = HeldLStr("");
    LStrHandle empty = emptyText.get();
    LStrHolder const elsewhereText = HeldLStr("127.0.0.2");
    LStrHandle elsewhere = elsewhereText.get();
    LStrHolder const loopbackText = HeldLStr("127.0.0.1");
    LStrHandle loopback = loopbackText.get();
    // 300 characters, to show that an overlong name is turned down like an unknown one.
    LStrHolder const tooLongText = HeldLStr(std::string(300, '1'));
    LStrHandle tooLong = tooLongText.get();
    // Differs from the client's port in every case: 80 normally, or 81 should the client itself
    // have 80.
    int32_t other = port == 80 ? 81 : 80;
    struct Row {
        LStrHandle* name;
        int32_t* port;
    } const rows[] = {
        {nullptr, &port}, {&empty, &port}, {&elsewhere, &port}, {&loopback, &other}, {&loopback, nullptr},
        {&tooLong, &port},
    };
    // In order: no name, empty name, another address, wrong port, no port, overlong name. Each row
    // breaks one condition and leaves the other argument usable.
    for (Row const& r : rows)
        EXPECT_EQ(CallVI(1073, {nullptr, r.name, r.port}), mgArgErr) << (r.name ? "named" : "no name");
    // None of the refused calls may have removed the real client's panel.
    EXPECT_NE(FindRemoteFPObserver(m_t.vi.get(), c.conn), nullptr);
}

TEST_F(FPVIServerMethodsTest, ClosingAConnectionToAServerIsNotAvailableHere) {
    LStrHolder const serverText = HeldLStr("127.0.0.1");
    LStrHandle server = serverText.get();
    LStrHolder const viText = HeldLStr("panel.vi");
    LStrHandle vi = viText.get();
    int32_t port = 8000;
    // The port may be left out without changing the result, but a null server or VI name is an
    // argument error, reported ahead of 1043.
    EXPECT_EQ(CallApp(2050, {nullptr, &server, &vi, &port}), 1043);
    EXPECT_EQ(CallApp(2050, {nullptr, &server, &vi}), 1043);
    EXPECT_EQ(CallApp(2050, {nullptr, &server, nullptr, &port}), mgArgErr);
    EXPECT_EQ(CallApp(2050, {nullptr, nullptr, &vi, &port}), mgArgErr);
}

TEST_F(FPVIServerMethodsTest, WithoutTheFrontPanelServerTheMethodsAreNotSupported) {
    AppServerHooks& hooks = GetAppServerHooks();
    // With these slots empty the methods have nothing to forward to and must say so instead of
    // calling through null.
    hooks.fpGetNetLoadData.store(nullptr);
    hooks.fpGetVIConnectionStatus.store(nullptr);
    hooks.fppDisconnectRemoteClient.store(nullptr);
    hooks.fpCloseConnectionToServer.store(nullptr);
    Report load(kFPNetLoadArrayEntry);
    double now = -1;
    EXPECT_EQ(CallApp(2030, {nullptr, nullptr, &now, load.Var()}), mgNotSupported);
    EXPECT_GT(now, 0) << "the time is given all the same";
    Report status(kFPConnStatusArrayEntry);
    int32_t controller = 7;
    EXPECT_EQ(CallVI(1072, {nullptr, status.Var(), &controller}), mgNotSupported);
    // The controller is set to -1 even on failure, so a caller never reads the 7 it started with.
    EXPECT_EQ(controller, -1);
    LStrHolder const nameText = HeldLStr("127.0.0.1");
    LStrHandle name = nameText.get();
    EXPECT_EQ(CallVI(1073, {nullptr, &name}), mgNotSupported);
    EXPECT_EQ(CallApp(2050, {nullptr, &name, &name}), mgNotSupported);
}

// The fraction is cut toward zero and the rest taken modulo 2^32: 1.9 gives 1, 4294967297 gives 1,
// -1 gives 4294967295, and -0.5 gives 0. NaN and the infinities give 0. Converting a double
// outside the range of uint32_t directly is undefined in C++, so the expected value for 1e300 is
// reduced with fmod before its cast.
TEST(ClockSecondsTest, ATimeBecomesWholeSecondsOfTheThirtyTwoBitClock) {
    struct Row {
        double seconds;
        uint32_t clock;
    } const rows[] = {
        {0.0, 0},
        {1.9, 1},
        {2147483647.0, 2147483647u},
        {2147483648.0, 2147483648u},
        {4294967295.5, 4294967295u},
        {4294967296.0, 0},
        {4294967297.0, 1},
        {-1.0, 4294967295u},
        {-0.5, 0},
        {-4294967296.0, 0},
        {1e300, static_cast<uint32_t>(std::fmod(1e300, 4294967296.0))},
        {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
        {-std::numeric_limits<double>::infinity(), 0},
    };
    for (Row const& r : rows)
        EXPECT_EQ(ClockSecondsOf(r.seconds), r.clock) << r.seconds;
}

}  // namespace ZB_FILE_LOCAL
