// The traffic of remote-panel clients over loopback, counted per connection
// and per panel when logging is on, and the net-load and connection-status
// reports built from it.
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "context/support/ContextChain.h"
#include "data/dataptr/ZBDataPtr.h"
#include "data/support/DataServicesScope.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/report/LStr.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/FPNetLoadTotal.h"
#include "server/remote/frontpanel/FPTestVI.h"
#include "server/remote/frontpanel/connection/FPNetLoadReport.h"
#include "server/remote/frontpanel/connection/FPNetTraffic.h"
#include "server/remote/frontpanel/connection/FPProtocolGlobals.h"
#include "server/vis/app/AppProperties.h"
#include "support/VITestSupport.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/support/EngineTDServices.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kSignalActivity = 13;
// The resolver hook set in SetUp maps this reference and all above it to the fixture's VI and
// those below to null. OpenClient hands out references from 0x101, which leaves 0x100 itself free
// for a test.
constexpr VIReference_t kFirstRef = 0x100;
// The first byte is the length of the name, 7.
unsigned char const kVIName[] = "\x07" "load.vi";

struct Panel {
    wire::FPPClient client;
    FPServerConnection* conn = nullptr;
    VIReference_t ref = 0;
};

// The bytes of the frames the client read, by the class of their op-code.
struct Counted {
    uint32_t connection = 0;
    uint32_t panel = 0;
};

// An LStr has a count and no terminator, so the text is built from the count. A null handle stands
// for the empty string.
std::string Text(ZBDataPtr const& p) {
    EXPECT_TRUE(p.Type().IsString());
    auto const h = reinterpret_cast<LStrHandle>(p.GetHandle());
    return h ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt)) : std::string();
}

// Drops the fraction, so a timestamp can be compared with the whole seconds an observer keeps.
int64_t Seconds(ZBDataPtr const& p) {
    FixedPoint128 t;
    p.GetTimestamp(&t);
    return t.Integer();
}

class FPNetLoadReportTest : public FPLoopbackTest {
protected:
    void SetUp() override {
        FPLoopbackTest::SetUp();
        ASSERT_EQ(InitTDTable(), mgNoErr);
        m_chain = std::make_unique<ContextChain>(NewTarget("RT", "localhost"));
        m_t.Make(kVIName, m_chain->context);
        // A failed ASSERT inside Make returns from Make alone, so SetUp must look for it before it
        // uses the VI.
        if (HasFatalFailure())
            return;
        // The resolver below captures nothing, so it reaches the VI through this static member.
        s_vi = m_t.vi.get();
        GetPanelHooks().resolveVIRef.store([](VIReference_t ref) { return ref >= kFirstRef ? s_vi : nullptr; });
    }
    // The order matters. The reports are emptied while the type table they are described by still
    // exists, the observers leave the VI before it is dropped, and the table goes last.
    void TearDown() override {
        // The switch is global and would otherwise stay on for the tests that follow.
        gFP.netLoadLogging = 0;
        ZBDataPtr(GetBuiltInTD(kFPNetLoadArrayEntry), &m_report).DeflateData();
        ZBDataPtr(GetBuiltInTD(kFPConnStatusArrayEntry), &m_status).DeflateData();
        RemoveAllFPObservers(m_t.vi.get());
        for (auto& p : m_panels)
            p->client.Close();
        FPLoopbackTest::TearDown();
        m_t.Drop();
        m_chain.reset();
        DisposeTDTable();
    }

    // A client that shows the VI's panel (observer and reference) or only
    // holds a connection.
    Panel& OpenClient(bool showsPanel) {
        // Each panel is allocated on its own, so the reference returned here stays valid when a
        // later call makes the vector grow.
        m_panels.push_back(std::make_unique<Panel>());
        Panel& p = *m_panels.back();
        p.conn = ConnectOpened(p.client);
        EXPECT_NE(p.conn, nullptr);
        // From now on the client sends just what the test tells it to, which is what makes the
        // received byte counts predictable.
        p.client.autoAck = false;
        if (!showsPanel)
            return p;
        // The panel is already in the vector, so the first client gets 0x101 and the second 0x102.
        p.ref = kFirstRef + static_cast<VIReference_t>(m_panels.size());
        EXPECT_EQ(p.conn->AddVIRef(p.ref, kVIName, 0), mgNoErr);
        // The observer carries the same reference as the connection's record, which ties the
        // panel's messages to the VI.
        EXPECT_EQ(AddRemoteFPObserver(m_t.vi.get(), p.conn, 1, static_cast<int32_t>(p.ref), 0), mgNoErr);
        return p;
    }

    // The client sends keep-alives and panel messages; the server answers
    // with a panel message; each side's bytes from now on are counted.
    Counted Exchange(Panel& p, int keepAlives, int activities) {
        // Frames read earlier, such as the open reply, stay out of the count.
        size_t const before = p.client.frames().size();
        Step(p.client, [&](wire::FPPClient& c) {
            for (int i = 0; i < keepAlives; ++i)
                c.SendKeepAlive();
            for (int i = 0; i < activities; ++i)
                c.Send(kSignalActivity, {}, {}, 0, p.ref);
        });
        size_t const wanted = static_cast<size_t>(keepAlives + activities);
        // The server must have taken in all the messages before it answers, or the received counts
        // could be short. The caller has to set m_receivedBefore first.
        EXPECT_TRUE(FPPump([&] { return p.conn->receivedMsgs.size() >= m_receivedBefore + wanted; }));
        EXPECT_EQ(Send(p.conn, kFPServerVIRunning, {}, p.ref), mgNoErr);
        // Reading up to the answer also collects whatever the server sent before it, such as
        // acknowledgements.
        Step(p.client, [&](wire::FPPClient& c) { c.AwaitOp(kFPServerVIRunning, kFPWaitMs); });
        Counted read;
        auto const& frames = p.client.frames();
        for (size_t i = before; i < frames.size(); ++i) {
            // A frame counts with its header as well as its tail, as the server's own counters do.
            uint32_t const bytes = static_cast<uint32_t>(wire::kFPPHeaderBytes + frames[i].tail.size());
            FPTrafficClass const kind = FPTrafficClassOf(frames[i].OpCode());
            if (kind == FPTrafficClass::kPanel)
                read.panel += bytes;
            else if (kind == FPTrafficClass::kConnection)
                read.connection += bytes;
        }
        return read;
    }

    ZBDataPtr LoadElt(int32_t i) { return ZBDataPtr(GetBuiltInTD(kFPNetLoadArrayEntry), &m_report).Elt(i); }
    ZBDataPtr StatusElt(int32_t i) { return ZBDataPtr(GetBuiltInTD(kFPConnStatusArrayEntry), &m_status).Elt(i); }
    // An array handle begins with its number of elements as 32 bits. A null handle is an empty
    // array.
    static int32_t Count(UHandle h) {
        int32_t n = 0;
        if (h)
            std::memcpy(&n, *h, sizeof n);
        return n;
    }

    static inline VirtualInstrument* s_vi = nullptr;
    // The first non-static member of this class and so destroyed after the others; the changed
    // hook slots stay in place until then.
    HookSlotsRestored const m_hooks;
    DataServicesScope m_dataServices;
    EngineTDServices m_tdServices;
    std::unique_ptr<ContextChain> m_chain;
    FPTestVI m_t;
    std::vector<std::unique_ptr<Panel>> m_panels;
    UHandle m_report = nullptr;
    UHandle m_status = nullptr;
    // Left at 0, it would let the wait in Exchange end one message too early, because the open is
    // already among the received messages.
    size_t m_receivedBefore = 0;
};

// The rows include neighbours on either side of a change of class, such as 31 and 32 or 115 and
// 116, and the largest value an op-code can have.
TEST(FPNetTrafficTest, OpCodesFallIntoTheirClasses) {
    struct Row {
        uint32_t op;
        FPTrafficClass kind;
    } const rows[] = {
        {0, FPTrafficClass::kConnection},     {3, FPTrafficClass::kConnection},  {4, FPTrafficClass::kPanel},
        {31, FPTrafficClass::kConnection},    {32, FPTrafficClass::kUnrecognized}, {36, FPTrafficClass::kUnrecognized},
        {44, FPTrafficClass::kConnection},    {80, FPTrafficClass::kPanel},      {89, FPTrafficClass::kUnrecognized},
        {105, FPTrafficClass::kConnection},   {115, FPTrafficClass::kPanel},     {116, FPTrafficClass::kUncounted},
        {117, FPTrafficClass::kUncounted},    {119, FPTrafficClass::kUnrecognized},
        {0xFFFFFFFFu, FPTrafficClass::kUnrecognized},
    };
    for (Row const& r : rows)
        EXPECT_EQ(FPTrafficClassOf(r.op), r.kind) << r.op;
}

// Compares the server's counters with what the client read off the wire and with what it was told
// to send.
TEST_F(FPNetLoadReportTest, TheReportAccountsForEveryByteOfTheConnectionAndOfItsPanel) {
    Panel& p = OpenClient(true);
    // Switched on after the open, so the opening messages are not counted.
    gFP.netLoadLogging = 1;
    m_receivedBefore = p.conn->receivedMsgs.size();
    Counted const read = Exchange(p, 2, 3);
    ASSERT_EQ(FPGetNetLoadData(0, &m_report, 1), mgNoErr);
    // One entry for the connection itself, then one for its single panel.
    ASSERT_EQ(Count(m_report), 2);
    ZBDataPtr const own = LoadElt(0);
    // The entry of the connection has an empty VI name, which sets it apart from the entries of
    // panels.
    EXPECT_EQ(Text(own.Elt(0)), "");
    EXPECT_EQ(Text(own.Elt(1)), std::string(reinterpret_cast<char const*>(p.conn->name + 1), p.conn->name[0]));
    EXPECT_EQ(own.Elt(2).GetI32(), p.conn->port);
    // Field 3 holds what the server sent and field 4 what it received.
    EXPECT_EQ(FPNetLoadTotal(own.Elt(3)), read.connection);
    // The two keep-alives have no tail and belong to the connection, so they account for two
    // headers. The three activity messages appear in the panel's entry below.
    EXPECT_EQ(FPNetLoadTotal(own.Elt(4)), 2 * wire::kFPPHeaderBytes);
    EXPECT_EQ(own.Elt(3).Elt(1).GetI32(), 1);
    ZBDataPtr const panel = LoadElt(1);
    EXPECT_EQ(Text(panel.Elt(0)), "load.vi");
    EXPECT_EQ(FPNetLoadTotal(panel.Elt(3)), read.panel);
    EXPECT_GT(read.panel, 0u);
    EXPECT_EQ(FPNetLoadTotal(panel.Elt(4)), 3 * wire::kFPPHeaderBytes);
}

// The same traffic with the switch off: the report keeps its two entries, and their totals are 0.
TEST_F(FPNetLoadReportTest, NothingIsCountedWhileLoggingIsOff) {
    Panel& p = OpenClient(true);
    m_receivedBefore = p.conn->receivedMsgs.size();
    Exchange(p, 1, 1);
    ASSERT_EQ(FPGetNetLoadData(0, &m_report, 1), mgNoErr);
    ASSERT_EQ(Count(m_report), 2);
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t field : {3, 4})
            EXPECT_EQ(FPNetLoadTotal(LoadElt(i).Elt(field)), 0u);
}

TEST_F(FPNetLoadReportTest, AConnectionWithoutVIReferencesContributesNothing) {
    // Opened first, so that it would take the first entry if it were not left out.
    OpenClient(false);
    Panel& shown = OpenClient(true);
    gFP.netLoadLogging = 1;
    ASSERT_EQ(FPGetNetLoadData(0, &m_report, 1), mgNoErr);
    ASSERT_EQ(Count(m_report), 2);
    EXPECT_EQ(Text(LoadElt(0).Elt(1)),
              std::string(reinterpret_cast<char const*>(shown.conn->name + 1), shown.conn->name[0]));
    // With 0 as the last argument nothing is reported, and the two entries of the previous call
    // must go from the reused handle.
    ASSERT_EQ(FPGetNetLoadData(0, &m_report, 0), mgNoErr);
    EXPECT_EQ(Count(m_report), 0);
}

// The same observers are listed twice: by connection in the order of opening, and by VI with the
// newest first.
TEST_F(FPNetLoadReportTest, TheStatusReportsNameEveryObserverAndTheController) {
    Panel& a = OpenClient(true);
    Panel& b = OpenClient(true);
    FindRemoteFPObserver(m_t.vi.get(), b.conn)->SetFPObserverStatus(kFPObsControl);
    int32_t counted = -1;
    // With a null array the call just counts, and this connection shows one panel.
    EXPECT_EQ(a.conn->ReportConnectionStatus(nullptr, &counted), mgNoErr);
    EXPECT_EQ(counted, 1);
    ASSERT_EQ(FPGetConnectionStatus(&m_status, 1), mgNoErr);
    ASSERT_EQ(Count(m_status), 2);
    for (int32_t i = 0; i < 2; ++i) {
        ZBDataPtr const elt = StatusElt(i);
        EXPECT_EQ(Text(elt.Elt(0)), "load.vi");
        EXPECT_EQ(Text(elt.Elt(2)), "client");
        EXPECT_EQ(Seconds(elt.Elt(7)), std::numeric_limits<int64_t>::min());
    }
    EXPECT_EQ(StatusElt(0).Elt(3).GetI32(), a.conn->port);
    EXPECT_EQ(StatusElt(1).Elt(4).GetI32(), kFPObsControl);
    // Starts at a value that is not a position in the list, so the 0 checked below must come from
    // the call.
    int32_t controller = 7;
    ASSERT_EQ(FPGetVIConnectionStatus(m_t.vi.get(), &m_status, &controller), mgNoErr);
    ASSERT_EQ(Count(m_status), 2);
    // The VI's list holds the newest observer first.
    EXPECT_EQ(controller, 0);
    EXPECT_EQ(StatusElt(0).Elt(3).GetI32(), b.conn->port);
    FPObserver const* obs = FindRemoteFPObserver(m_t.vi.get(), b.conn);
    EXPECT_EQ(Seconds(StatusElt(0).Elt(5)), int64_t{obs->Created()});
    EXPECT_EQ(Seconds(StatusElt(0).Elt(6)), int64_t{obs->StatusTime()});
}

}  // namespace ZB_FILE_LOCAL

namespace ZB_FILE_LOCAL {

// The load of a panel and the status of a VI's observers name the VI by its
// own name; the status of a connection's panels by the name the client's
// record keeps.
TEST_F(FPNetLoadReportTest, TheLoadAndTheVIsStatusNameTheVIItselfAndTheConnectionsStatusItsRecord) {
    // The reference and the observer are added by hand, because OpenClient would record the VI's
    // own name and the two could not be told apart.
    Panel& p = OpenClient(false);
    p.ref = kFirstRef;
    // The literal is split because a is a hexadecimal digit: written in one piece, the escape
    // would take it in and spoil both the length, 8, and the name.
    ASSERT_EQ(p.conn->AddVIRef(p.ref, reinterpret_cast<unsigned char const*>("\x08" "alias.vi"), 0), mgNoErr);
    ASSERT_EQ(AddRemoteFPObserver(m_t.vi.get(), p.conn, 1, static_cast<int32_t>(p.ref), 0), mgNoErr);
    ASSERT_EQ(FPGetNetLoadData(0, &m_report, 1), mgNoErr);
    ASSERT_EQ(Count(m_report), 2);
    EXPECT_EQ(Text(LoadElt(1).Elt(0)), "load.vi");
    ASSERT_EQ(FPGetVIConnectionStatus(m_t.vi.get(), &m_status, nullptr), mgNoErr);
    ASSERT_EQ(Count(m_status), 1);
    EXPECT_EQ(Text(StatusElt(0).Elt(0)), "load.vi");
    ASSERT_EQ(FPGetConnectionStatus(&m_status, 1), mgNoErr);
    ASSERT_EQ(Count(m_status), 1);
    EXPECT_EQ(Text(StatusElt(0).Elt(0)), "alias.vi");
}

// The two properties give the same kind of array as the status report: 65 for connections in which
// this engine is the server, 66 for those in which it is the client.
TEST_F(FPNetLoadReportTest, ApplicationPropertiesSixtyFiveAndSixtySixReportServerAndClientConnections) {
    OpenClient(true);
    OpenClient(true);
    ASSERT_EQ(AppGetAttribute(nullptr, 65, &m_status, nullptr), mgNoErr);
    EXPECT_EQ(Count(m_status), 2);
    // No connection of this engine is a client's.
    ASSERT_EQ(AppGetAttribute(nullptr, 66, &m_status, nullptr), mgNoErr);
    EXPECT_EQ(Count(m_status), 0);
    // The property can be read but not set.
    EXPECT_EQ(AppSetAttribute(nullptr, 65, &m_status, nullptr), kAppPropBadSelectorErr);
}

}  // namespace ZB_FILE_LOCAL
