// A cleared chart history reaches both protocols' notices through the
// services the server layer installs, with the VI and its remote panel.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "data/arrays/ChartHistory.h"
#include "data/arrays/ChartHistoryServices.h"
#include "server/ChartHistoryNotices.h"
#include "server/FPPChartHistory.h"
#include "server/RemotePanelChartHistory.h"
#include "support/ProcessZone.h"
#include "support/VITestSupport.h"
#include "vi/VirtualInstrument.h"

namespace {

class ChartHistoryNoticesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        m_saved = GetChartHistoryServices();
        InstallChartHistoryServices();
        FPPChartHistoryClearedCalls() = {};
        RemotePanelChartHistoryClearedCalls() = {};
    }
    void TearDown() override { GetChartHistoryServices() = m_saved; }

    ChartHistoryServices m_saved;
};

TEST_F(ChartHistoryNoticesTest, AClearedHistoryIsNoticedByBothProtocols) {
    unsigned char const name[] = "\x05" "chart";
    std::unique_ptr<VirtualInstrument> viOwned = NewTestVI(name);
    VirtualInstrument& vi = *viOwned;
    int32_t remoteObject = 0;
    auto* const remote = reinterpret_cast<RemotePanel*>(&remoteObject);
    vi.SetRemotePanel(remote);
    int32_t const capacity = 2;
    ChartHistoryRing ring{INT_MAX, 2, 1, DSNewHClr(4 + 2 * 4)};
    std::memcpy(*ring.buffer, &capacity, sizeof capacity);
    int32_t const point = 5;
    AccumChartPoints(4, 4, &point, 1, &ring, nullptr, nullptr, &vi, 3, 4);
    EXPECT_EQ(ring.total, 1);
    ChartClearedCalls const fpp = FPPChartHistoryClearedCalls();
    ChartClearedCalls const rp = RemotePanelChartHistoryClearedCalls();
    EXPECT_EQ(fpp.count, 1);
    EXPECT_EQ(fpp.target, &vi);
    EXPECT_EQ(fpp.object, 3);
    EXPECT_EQ(fpp.chart, 4);
    EXPECT_EQ(rp.count, 1);
    EXPECT_EQ(rp.target, remote);
    EXPECT_EQ(rp.chart, 4);
    DSDisposeHandle(ring.buffer);
}

TEST_F(ChartHistoryNoticesTest, TheRemotePanelNoticeAnswers) {
    int32_t remoteObject = 0;
    EXPECT_EQ(RemotePanelChartHistoryCleared(nullptr, 1, 2), 1);
    EXPECT_EQ(RemotePanelChartHistoryCleared(reinterpret_cast<RemotePanel*>(&remoteObject), 1, 2), 0);
    EXPECT_EQ(RemotePanelChartHistoryClearedCalls().count, 2);
}

}  // namespace
