// A cleared chart history reaches the host-target protocol's notice through
// the services the remote layer installs, with the VI's remote panel. (The
// remote panels' notice is tested with the front-panel protocol.)
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "data/arrays/ChartHistory.h"
#include "data/arrays/ChartHistoryServices.h"
#include "server/remote/paneldata/RemotePanel.h"
#include "server/remote/paneldata/RemotePanelChartHistory.h"
#include "support/ProcessZone.h"
#include "support/VITestSupport.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// Drives a real chart accumulation and watches the notice slot that it ends up calling. SetUp
// saves the global services table, installs the remote layer's services, then puts a counting
// wrapper in the slot and forwards from it to the installed notice. The wrapper's state is static
// because the slot holds a plain function pointer. TearDown writes the saved table back, so the
// wrapper does not outlive a test.
class ChartHistoryNoticesTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        // A copy, taken before the installation below overwrites the table that
        // GetChartHistoryServices returns by reference.
        m_saved = GetChartHistoryServices();
        InstallChartHistoryServices();
        s_remoteCalls = 0;
        m_notice = GetChartHistoryServices().remotePanelChartHistoryCleared;
        // The lambda must stay without captures, or it would no longer convert to the slot's
        // function pointer type.
        GetChartHistoryServices().remotePanelChartHistoryCleared = [](RemotePanel* remote, int32_t object,
                                                                       int32_t chart) {
            ++s_remoteCalls;
            s_remote = remote;
            return s_notice(remote, object, chart);
        };
        s_notice = m_notice;
    }
    void TearDown() override { GetChartHistoryServices() = m_saved; }

    ChartHistoryServices m_saved;
    int32_t (*m_notice)(RemotePanel*, int32_t, int32_t) = nullptr;
    inline static int32_t (*s_notice)(RemotePanel*, int32_t, int32_t) = nullptr;
    inline static int32_t s_remoteCalls = 0;
    inline static RemotePanel* s_remote = nullptr;
};

TEST_F(ChartHistoryNoticesTest, AClearedHistoryReachesTheHostNoticeWithTheRemotePanel) {
    // The literal is split because a hex escape takes in every hex digit that follows, and the c
    // of chart is one.
    unsigned char const name[] = "\x05" "chart";
    std::unique_ptr<VirtualInstrument> viOwned = NewTestVI(name);
    VirtualInstrument& vi = *viOwned;
    RemotePanel remotePanel(&vi);
    RemotePanel* const remote = &remotePanel;
    vi.SetRemotePanel(remote);
    int32_t const capacity = 2;
    // The buffer holds a 4-byte capacity and two 4-byte points, 12 bytes in all. Starting at
    // INT_MAX leaves no room to count another point, so adding one restarts the history and total
    // ends at 1.
    ChartHistoryRing ring{INT_MAX, 2, 1, DSNewHClr(4 + 2 * 4)};
    std::memcpy(*ring.buffer, &capacity, sizeof capacity);
    int32_t const point = 5;
    AccumChartPoints(4, 4, &point, 1, &ring, nullptr, nullptr, &vi, 3, 4);
    EXPECT_EQ(ring.total, 1);
    EXPECT_EQ(s_remoteCalls, 1);
    EXPECT_EQ(s_remote, remote);
    DSDisposeHandle(ring.buffer);
}

TEST_F(ChartHistoryNoticesTest, TheRemotePanelNoticeAnswers) {
    unsigned char const name[] = "\x05" "chart";
    std::unique_ptr<VirtualInstrument> vi = NewTestVI(name);
    RemotePanel remote(vi.get());
    // The two answers differ: 1 without a remote panel, 0 for a panel that has no host.
    EXPECT_EQ(RemotePanelChartHistoryCleared(nullptr, 1, 2), 1);
    EXPECT_EQ(RemotePanelChartHistoryCleared(&remote, 1, 2), 0) << "no host to tell";
}

}  // namespace ZB_FILE_LOCAL
