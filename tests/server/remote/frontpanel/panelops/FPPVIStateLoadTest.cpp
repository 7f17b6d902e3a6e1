// A VI that runs and goes idle a thousand times on an execution thread
// while four remote panels watch: every panel hears each change in order,
// ends on the VI's state, and nothing is written off the user-interface
// thread.
#include <chrono>
#include <memory>
#include <thread>

#include "editor/vistate/VIExecStates.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/panelops/FPPVINotices.h"
#include "support/HookSlotsRestored.h"
#include "support/VITestSupport.h"

namespace ZB_FILE_LOCAL {

using wire::FPPClient;
using wire::FPPFrame;

constexpr int kPanels = 4;
constexpr int kToggles = 1000;
constexpr uint32_t kRefS = 0x100300;
// The toggling thread waits while a queue holds more than this, far below
// the limit at which a connection gives up on its client.
constexpr int32_t kQueueBound = 100;

class FPPVIStateLoadTest : public FPLoopbackTest {
protected:
    void TearDown() override {
        RemoveAllFPObservers(m_vi.get());
        m_vi.reset();
        FPLoopbackTest::TearDown();
    }

    HookSlotsRestored m_slots;
    std::unique_ptr<VirtualInstrument> m_vi =
        NewTestVI(reinterpret_cast<unsigned char const*>("\x07" "load.vi"));
};

TEST_F(FPPVIStateLoadTest, FourPanelsHearEveryChangeInOrderAndEndOnTheVIsState) {
    FPPClient clients[kPanels];
    FPServerConnection* conns[kPanels] = {};
    SetLocalFPObserver(m_vi.get(), new LocalFPObserver);
    for (int i = 0; i < kPanels; ++i) {
        conns[i] = ConnectOpened(clients[i]);
        ASSERT_NE(conns[i], nullptr);
        ASSERT_EQ(AddRemoteFPObserver(m_vi.get(), conns[i], 0, kRefS + i, 0), mgNoErr);
    }
    int32_t const refused = FPOffThreadWrites();
    m_vi->SetExecState(1);
    std::atomic<int> finished{0};
    std::vector<std::thread> readers;
    for (FPPClient& c : clients)
        readers.emplace_back([&] {
            // The last idle message of the run comes after the last toggle.
            int idles = 0;
            c.Await([&](FPPFrame const& f) { return f.OpCode() == kFPServerVIIdle && ++idles == kToggles; },
                    6 * kFPWaitMs);
            ++finished;
        });
    std::thread vi([&] {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(6 * kFPWaitMs);
        for (int n = 0; n < kToggles; ++n) {
            for (FPServerConnection* conn : conns)
                while (conn->writeQueue.Count() > kQueueBound && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::yield();
            vistate::VIStartRunningTopLevel(m_vi.get());
            vistate::VISetIdle(m_vi.get());
        }
        ++finished;
    });
    EXPECT_TRUE(FPPump([&] { return finished.load() == kPanels + 1; }, 6 * kFPWaitMs));
    vi.join();
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(FPOffThreadWrites(), refused);
    for (int i = 0; i < kPanels; ++i) {
        int running = 0;
        int idle = 0;
        uint32_t last = 0;
        for (FPPFrame const& f : clients[i].frames()) {
            if (f.OpCode() != kFPServerVIRunning && f.OpCode() != kFPServerVIIdle)
                continue;
            EXPECT_NE(f.OpCode(), last) << "panel " << i << ": running and idle alternate";
            last = f.OpCode();
            (last == kFPServerVIRunning ? running : idle) += 1;
        }
        EXPECT_EQ(running, kToggles) << "panel " << i;
        EXPECT_EQ(idle, kToggles) << "panel " << i;
        EXPECT_EQ(last, kFPServerVIIdle) << "panel " << i << " ends on the VI's state";
        EXPECT_TRUE(clients[i].IsOpen());
    }
}

}  // namespace ZB_FILE_LOCAL
