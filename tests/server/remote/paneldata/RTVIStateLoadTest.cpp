// A hosted VI that runs and goes idle a thousand times on an execution
// thread while the host reads its connection's queue on another: the host
// hears every state notice of every toggle, in order, and nothing once its
// connection is gone.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "editor/vistate/VIExecStates.h"
#include "server/net/RTConnWriteQueElm.h"
#include "server/remote/RTHostVINoticeFixture.h"
#include "context/execbehavior/RTProtocol.h"
#include "server/remote/connections/RTConnectionIO.h"

namespace ZB_FILE_LOCAL {

using namespace rthostvi;

constexpr int kToggles = 1000;
// The toggling thread waits while the queue holds more than this, far below
// the limit at which the connection gives up on its host.
constexpr int32_t kQueueBound = 100;
constexpr auto kDeadline = std::chrono::seconds(60);

class RTVIStateLoadTest : public RTHostVINoticeFixture {
protected:
    // What the queue holds now, in order.
    std::vector<uint32_t> Take() {
        std::vector<uint32_t> out;
        while (ConnWriteQueElm* const elm = m_conn->writeQueue.Dequeue()) {
            out.push_back(static_cast<RTConnWriteQueElm*>(elm)->Msg().opCode);
            elm->DeleteSelf();
        }
        return out;
    }
    void Toggle() {
        vistate::VIStartRunningTopLevel(m_vi.get());
        vistate::VISetIdle(m_vi.get());
    }
};

TEST_F(RTVIStateLoadTest, TheHostHearsEveryToggleInOrderAndNothingAfterItsClose) {
    m_vi->SetExecState(1);
    // One toggle alone gives the notices each toggle must bring.
    Toggle();
    std::vector<uint32_t> const pattern = Take();
    ASSERT_FALSE(pattern.empty());
    EXPECT_EQ(pattern.front(), 27u);
    EXPECT_EQ(pattern.back(), 1187u);

    std::atomic<bool> done{false};
    auto const deadline = std::chrono::steady_clock::now() + kDeadline;
    std::thread vi([&] {
        for (int n = 0; n < kToggles; ++n) {
            while (m_conn->writeQueue.Count() > kQueueBound && std::chrono::steady_clock::now() < deadline)
                std::this_thread::yield();
            Toggle();
        }
        done = true;
    });
    std::vector<uint32_t> heard;
    while (!done && std::chrono::steady_clock::now() < deadline) {
        std::vector<uint32_t> const some = Take();
        heard.insert(heard.end(), some.begin(), some.end());
        std::this_thread::yield();
    }
    vi.join();
    std::vector<uint32_t> const rest = Take();
    heard.insert(heard.end(), rest.begin(), rest.end());
    ASSERT_TRUE(done.load()) << "the toggles ended within the deadline";
    ASSERT_EQ(heard.size(), pattern.size() * kToggles);
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], pattern[i % pattern.size()]) << "notice " << i;

    // Once the host's connection is gone a toggle has nowhere to go.
    RTCloseConnection(m_protocol);
    ASSERT_FALSE(IsValidRTConnection(m_conn));
    Toggle();
    EXPECT_EQ(m_protocol->GetConnection(), nullptr);
}

}  // namespace ZB_FILE_LOCAL
