// A chart record set up or released in a VI's data space, as two remote
// panels hear it: 25 with the chart, its display-object record and the
// flag; an unknown record is reported and sends nothing, and a VI that is
// itself a remote-panel client tells no one.
#include <cstdio>
#include <cstring>
#include <memory>

#include "exec/dataspace/DataSpace.h"
#include "exec/support/DataSpaceTestSupport.h"
#include "panel/fpdata/ChartRecords.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/panelops/FPPVINotices.h"
#include "server/remote/frontpanel/panelops/FPPVIQueries.h"
#include "support/CapturedReports.h"
#include "support/HookSlotsRestored.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

using wire::FPPClient;
using wire::FPPFrame;

// Builds a data space with one chart entry by hand, shows its VI to two loopback clients and
// checks the frames that a chart record's set-up or release sends them. The notice turns a
// record's offset into the chart's id and the index of the display object, so the tests pass
// offsets from RecordOffset and expect ids and indexes back. To show that nothing was sent, a test
// first calls AwaitMarker and only then counts frames, since a count taken earlier could miss one
// still on its way.
constexpr int kClients = 2;
constexpr uint32_t kRefS = 0x100400;
constexpr uint32_t kRefC = 0x50;
constexpr int16_t kChartId = 3;
constexpr int32_t kArea = 1024;

class FPPStripChartRecTest : public FPLoopbackTest {
protected:
    void SetUp() override {
        FPLoopbackTest::SetUp();
        m_vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x08" "chart.vi"));
        // Entry 0 holds the DSInfo; entry 1 is the 1024-byte area for the chart table and its
        // records.
        m_map = MapOf({{SizedBlock(sizeof(DSInfo)), 0}, {SizedBlock(kArea), 0}});
        // Starting from an error value makes the check below fail if the creation never writes its
        // result.
        MgErr err = 1;
        m_ds.reset(DataSpace::CreateDefault(&err, m_vi.get(), 8, 0, m_map.get()));
        ASSERT_EQ(err, mgNoErr);
        m_vi->SetDataBlock(m_ds.get());
        BuildChartTable();
        SetLocalFPObserver(m_vi.get(), new LocalFPObserver);
        for (int i = 0; i < kClients; ++i) {
            m_conns[i] = ConnectOpened(m_clients[i]);
            ASSERT_NE(m_conns[i], nullptr);
            ASSERT_EQ(AddRemoteFPObserver(m_vi.get(), m_conns[i], kRefC + i, kRefS + i, 0), mgNoErr);
            ASSERT_EQ(m_conns[i]->AddVIRef(kRefS + i, nullptr, 0), mgNoErr);
        }
    }
    void TearDown() override {
        RemoveAllFPObservers(m_vi.get());
        // The VI lets go of the data space before it is freed, and the data space goes before the
        // VI it was created for.
        m_vi->SetDataBlock(nullptr);
        m_ds.reset();
        m_vi.reset();
        FPLoopbackTest::TearDown();
    }

    // One chart entry of two display objects, whose records lie at
    // RecordOffset(0) and RecordOffset(1).
    void BuildChartTable() {
        // The table starts with a 4-byte head, id 3 and count 2. Two 12-byte items follow at table
        // + 4 and table + 16, and the third word of an item is its record's offset.
        int32_t const table = Area();
        DSInfo* const info = DSInfoPtr(m_ds.get());
        ASSERT_NE(info, nullptr);
        info->reserved60 = 1;
        info->tableEOffset = table;
        int16_t const head[2] = {kChartId, 2};
        std::memcpy(At(table), head, sizeof head);
        for (uint32_t r = 0; r < 2; ++r) {
            uint32_t const item[3] = {0, 0, RecordOffset(r)};
            std::memcpy(At(table + 4 + 12 * static_cast<int32_t>(r)), item, sizeof item);
        }
    }
    // Rounds up to a multiple of 8: an offset of 20 becomes 24, while 24 stays 24.
    int32_t Area() const { return (static_cast<int32_t>(m_map->GetEntry(1).GetDataOffset()) + 7) & ~7; }
    // The records start 256 and 320 bytes into the area, clear of the 28-byte table and well
    // inside the 1024 bytes.
    uint32_t RecordOffset(uint32_t r) const { return static_cast<uint32_t>(Area() + 256 + 64 * r); }
    uint8_t* At(int32_t offset) const { return m_ds->Data() + offset; }

    FPPFrame Await(int i, uint32_t opCode, int ms = kFPWaitMs) {
        FPPFrame frame;
        Step(m_clients[i], [&](FPPClient& c) {
            if (FPPFrame const* const f = c.AwaitOp(opCode, ms))
                frame = *f;
        });
        return frame;
    }
    // Counts what the client has received since it connected, so a second notice in a test gives
    // 2.
    int Count(int i, uint32_t opCode) {
        int n = 0;
        for (FPPFrame const& f : m_clients[i].frames())
            n += f.OpCode() == opCode ? 1 : 0;
        return n;
    }
    // A marker (19 with a value of its own) sent after what a test sent and
    // seen by every client: what came before it has arrived.
    void AwaitMarker() {
        // The value differs with each call, first 0x7101 and then 0x7102, so an older marker among
        // the frames cannot end the wait early.
        uint32_t const marker = 0x7100 + ++m_markers;
        ASSERT_EQ(FPPNotifyVIIdle(m_vi.get(), marker), mgNoErr);
        for (int i = 0; i < kClients; ++i) {
            bool arrived = false;
            Step(m_clients[i], [&](FPPClient& c) {
                arrived = c.Await([&](FPPFrame const& f) { return f.OpCode() == kFPServerVIIdle && f.Arg(0) == marker; },
                                  kFPWaitMs) != nullptr;
            });
            ASSERT_TRUE(arrived) << "client " << i;
        }
    }

    HookSlotsRestored m_slots;
    DataServicesScope m_services;
    std::unique_ptr<VirtualInstrument> m_vi;
    std::unique_ptr<DSTM> m_map;
    OwnedDataSpace m_ds;
    FPPClient m_clients[kClients];
    FPServerConnection* m_conns[kClients] = {};
    uint32_t m_markers = 0;
};

// Through the chart record's own set-up and release, as compiled code
// calls them.
TEST_F(FPPStripChartRecTest, EveryPanelHearsTheChartRecordSetUpAndReleased) {
    // The second record is used, so the index expected in the frame is 1 and cannot be mistaken
    // for a default 0.
    ASSERT_EQ(zb::fpdata::InitDisposeProtectedStripChartRec(m_ds->Header(), RecordOffset(1), 1), mgNoErr);
    for (int i = 0; i < kClients; ++i) {
        FPPFrame const f = Await(i, kFPServerInitDisposeStripChartRec);
        ASSERT_EQ(f.OpCode(), kFPServerInitDisposeStripChartRec) << "client " << i;
        EXPECT_EQ(f.ViRef(), kRefS + i);
        EXPECT_EQ(f.Arg(0), uint32_t(kChartId));
        EXPECT_EQ(f.Arg(1), 1u);
        EXPECT_EQ(f.Arg(2), 1u);
    }
    ASSERT_EQ(zb::fpdata::InitDisposeProtectedStripChartRec(m_ds->Header(), RecordOffset(1), 0), mgNoErr);
    AwaitMarker();
    for (int i = 0; i < kClients; ++i) {
        ASSERT_EQ(Count(i, kFPServerInitDisposeStripChartRec), 2) << "client " << i;
        // The count of 2 asserted above guarantees a match, so last is not null when it is read
        // below.
        FPPFrame const* last = nullptr;
        for (FPPFrame const& f : m_clients[i].frames())
            if (f.OpCode() == kFPServerInitDisposeStripChartRec)
                last = &f;
        EXPECT_EQ(last->Arg(1), 1u);
        EXPECT_EQ(last->Arg(2), 0u);
    }
}

TEST_F(FPPStripChartRecTest, ARecordNoChartNamesIsReportedAndSendsNothing) {
    CapturedReports reports;
    // Eight bytes into the first record: inside the area, but not the start of a record, which is
    // what the table names.
    uint32_t const unknown = RecordOffset(0) + 8;
    EXPECT_EQ(FPPNotifyStripChartRec(m_ds->Header(), unknown, 1), mgArgErr);
    char text[80];
    std::snprintf(text, sizeof text, "HZBInitDisposeProtectedStripChartRec: bad hbo 0x%x", unknown);
    EXPECT_TRUE(reports.contains(text));
    AwaitMarker();
    for (int i = 0; i < kClients; ++i)
        EXPECT_EQ(Count(i, kFPServerInitDisposeStripChartRec), 0) << "client " << i;
}

TEST_F(FPPStripChartRecTest, ARemotePanelClientVITellsNoOne) {
    m_vi->SetVIFlags2(m_vi->GetVIFlags2() | kVIRemotePanelClient);
    EXPECT_EQ(FPPNotifyStripChartRec(m_ds->Header(), RecordOffset(0), 1), mgNoErr);
    // The flag comes off before the marker is sent, because the marker is a notice of this same VI
    // and has to reach both clients.
    m_vi->SetVIFlags2(m_vi->GetVIFlags2() & ~kVIRemotePanelClient);
    AwaitMarker();
    for (int i = 0; i < kClients; ++i)
        EXPECT_EQ(Count(i, kFPServerInitDisposeStripChartRec), 0) << "client " << i;
}

}  // namespace ZB_FILE_LOCAL
