// A hosted VI that runs and goes idle a thousand times on an execution
// thread while its host and four remote panels watch: the host hears every
// state notice of every toggle in order and nothing once its connection is
// gone, each panel hears every change in order and ends on the VI's state,
// and nothing is written to a panel off the user-interface thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "context/execbehavior/RTProtocol.h"
#include "editor/vistate/VIExecStates.h"
#include "editor/vistate/VIStateNotices.h"
#include "server/net/FPConnWriteQueElm.h"
#include "server/net/RTConnWriteQueElm.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/RTHostVINoticeFixture.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/connection/FPConnectionIO.h"
#include "server/remote/frontpanel/panelops/FPPVINotices.h"

namespace ZB_FILE_LOCAL {

using namespace rthostvi;

// Runs one VI through start and idle on a second thread while the test's thread empties the write
// queues of its host connection and its four panel connections. One toggle made alone first
// records which op-codes a queue must gain; the long run is then checked against that recording,
// repeated once per toggle. Toggling and draining push against each other: the toggling thread
// waits on a crowded queue, and only the draining thread relieves it. Both give up at one shared
// deadline, so a stall ends in a failed check and not in a hang. The host connection is closed
// last, since the checks before it read its queue.
constexpr int kPanels = 4;
constexpr int kToggles = 1000;
// Base of the panels' references: panel i is registered under kRefS + i, so each of the four has
// its own.
constexpr uint32_t kRefS = 0x100700;
// The toggling thread waits while a queue holds more than this.
constexpr int32_t kQueueBound = 100;
// Counts from just before the toggling thread starts and is read by both threads.
constexpr auto kDeadline = std::chrono::seconds(60);

class FPHostAndPanelsLoadTest : public RTHostVINoticeFixture {
protected:
    // The senders and the local observer are in place before the first panel is added, so the
    // queues start from a complete set of watchers. TakeHost at the end leaves the host's queue
    // empty; otherwise the recorded pattern would begin with setup notices.
    void SetUp() override {
        RTHostVINoticeFixture::SetUp();
        SetVINoticeSender(VINotice::kFPPNotifyVIRunning,
                          [](VirtualInstrument* vi, intptr_t, intptr_t) { FPPNotifyVIRunning(vi); });
        SetVINoticeSender(VINotice::kFPPNotifyVIIdle,
                          [](VirtualInstrument* vi, intptr_t old, intptr_t) { FPPNotifyVIIdle(vi, old); });
        SetLocalFPObserver(m_vi.get(), new LocalFPObserver);
        for (int i = 0; i < kPanels; ++i) {
            // The name is a Pascal string of length 1, and the ports 100 to 103 tell the panels
            // apart.
            m_panels.push_back(std::make_unique<FPServerConnection>(
                reinterpret_cast<unsigned char const*>("\x01" "p"), 0x7F000001, 100 + i, 0, false));
            // Still connecting: its messages stay queued for the test to take.
            m_panels.back()->state = kConnConnecting;
            ASSERT_EQ(AddRemoteFPObserver(m_vi.get(), m_panels.back().get(), 0, static_cast<int32_t>(kRefS) + i, 0),
                      mgNoErr);
        }
        // What making the observers told the host.
        TakeHost();
    }
    void TearDown() override {
        // Observers go first, while the connections they were added with still exist. Whatever is
        // still queued is then taken and deleted, and each connection is marked closed before it
        // is destroyed.
        RemoveAllFPObservers(m_vi.get());
        for (auto& panel : m_panels) {
            TakePanel(*panel);
            panel->state = kConnClosed;
        }
        m_panels.clear();
        RTHostVINoticeFixture::TearDown();
    }
    // Empties the host's queue and returns the op-codes oldest first, or an empty vector when
    // nothing waits. Each element is the caller's once dequeued, so its op-code is read before
    // DeleteSelf. The cast is unchecked and relies on this queue holding RTConnWriteQueElm only.
    std::vector<uint32_t> TakeHost() {
        std::vector<uint32_t> out;
        while (ConnWriteQueElm* const elm = m_conn->writeQueue.Dequeue()) {
            out.push_back(static_cast<RTConnWriteQueElm*>(elm)->Msg().opCode);
            elm->DeleteSelf();
        }
        return out;
    }
    static std::vector<uint32_t> TakePanel(FPServerConnection& panel) {
        std::vector<uint32_t> out;
        while (ConnWriteQueElm* const elm = panel.writeQueue.Dequeue()) {
            out.push_back(static_cast<FPConnWriteQueElm*>(elm)->Msg().opCode);
            elm->DeleteSelf();
        }
        return out;
    }
    // Past the deadline this answers false even for a full queue. Without that the toggling thread
    // could wait forever once draining has stopped, and the join would never return.
    bool Crowded(std::chrono::steady_clock::time_point deadline) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // The bound is soft: a queue holding exactly 100 still lets a whole toggle through, so it
        // may end somewhat above it.
        if (m_conn->writeQueue.Count() > kQueueBound)
            return true;
        for (auto const& panel : m_panels)
            if (panel->writeQueue.Count() > kQueueBound)
                return true;
        return false;
    }
    void Toggle() {
        vistate::VIStartRunningTopLevel(m_vi.get());
        vistate::VISetIdle(m_vi.get());
    }

    // Observers are given raw pointers to these connections; holding each by unique_ptr keeps its
    // address fixed while the vector grows.
    std::vector<std::unique_ptr<FPServerConnection>> m_panels;
};

TEST_F(FPHostAndPanelsLoadTest, TheHostAndEveryPanelHearEachToggleInOrder) {
    m_vi->SetExecState(1);
    // One toggle alone gives what each toggle must bring.
    Toggle();
    std::vector<uint32_t> const hostPattern = TakeHost();
    ASSERT_FALSE(hostPattern.empty());
    EXPECT_EQ(hostPattern.front(), 27u);
    std::vector<uint32_t> const panelPattern = TakePanel(*m_panels[0]);
    ASSERT_NE(std::find(panelPattern.begin(), panelPattern.end(), kFPServerVIRunning), panelPattern.end());
    ASSERT_NE(std::find(panelPattern.begin(), panelPattern.end(), kFPServerVIIdle), panelPattern.end());
    for (size_t i = 1; i < m_panels.size(); ++i)
        ASSERT_EQ(TakePanel(*m_panels[i]), panelPattern) << "panel " << i;

    // A baseline, because the counter may already stand above zero; only its growth during the run
    // matters.
    int32_t const offThread = FPOffThreadWrites();
    std::atomic<bool> done{false};
    auto const deadline = std::chrono::steady_clock::now() + kDeadline;
    // The lambda works on locals by reference, and destroying a joinable std::thread ends the
    // process. So no ASSERT, which would return early, may stand between here and the join.
    std::thread vi([&] {
        for (int n = 0; n < kToggles; ++n) {
            while (Crowded(deadline))
                std::this_thread::yield();
            Toggle();
        }
        done = true;
    });
    std::vector<uint32_t> host;
    std::vector<std::vector<uint32_t>> panels(kPanels);
    // Appends what waits now to the running records. Order is kept within each queue; nothing is
    // recorded about order between queues.
    auto const drain = [&] {
        std::vector<uint32_t> const some = TakeHost();
        host.insert(host.end(), some.begin(), some.end());
        for (int i = 0; i < kPanels; ++i) {
            std::vector<uint32_t> const got = TakePanel(*m_panels[static_cast<size_t>(i)]);
            panels[static_cast<size_t>(i)].insert(panels[static_cast<size_t>(i)].end(), got.begin(), got.end());
        }
    };
    while (!done && std::chrono::steady_clock::now() < deadline) {
        drain();
        std::this_thread::yield();
    }
    vi.join();
    // The last toggles may have queued messages after the loop's final pass, so one more drain is
    // needed once the thread has ended.
    drain();
    ASSERT_TRUE(done.load()) << "the toggles ended within the deadline";
    EXPECT_EQ(FPOffThreadWrites(), offThread);
    // With a pattern of 3 notices, 3000 are expected, and host[2999] is compared with
    // hostPattern[2]. The size is checked first, so a lost or doubled notice shows up as a wrong
    // total.
    ASSERT_EQ(host.size(), hostPattern.size() * kToggles);
    for (size_t i = 0; i < host.size(); ++i)
        ASSERT_EQ(host[i], hostPattern[i % hostPattern.size()]) << "host notice " << i;
    for (int i = 0; i < kPanels; ++i) {
        std::vector<uint32_t> const& heard = panels[static_cast<size_t>(i)];
        ASSERT_EQ(heard.size(), panelPattern.size() * kToggles) << "panel " << i;
        uint32_t last = 0;
        for (size_t k = 0; k < heard.size(); ++k) {
            ASSERT_EQ(heard[k], panelPattern[k % panelPattern.size()]) << "panel " << i << " message " << k;
            if (heard[k] == kFPServerVIRunning || heard[k] == kFPServerVIIdle)
                last = heard[k];
        }
        EXPECT_EQ(last, uint32_t{kFPServerVIIdle}) << "panel " << i << " ends on the VI's state";
    }

    // Once the host's connection is gone the panels still hear the VI.
    RTCloseConnection(m_protocol);
    ASSERT_FALSE(IsValidRTConnection(m_conn));
    // The drain after the join left the panel queues empty, so this toggle alone must yield
    // exactly one pattern on each. TakeHost is not used any more, as it reads through m_conn.
    Toggle();
    EXPECT_EQ(m_protocol->GetConnection(), nullptr);
    for (auto& panel : m_panels)
        EXPECT_EQ(TakePanel(*panel), panelPattern);
}

}  // namespace ZB_FILE_LOCAL
