// Many clients at once: every request answered once, with its unique id and
// in the order sent on its connection; afterwards no connection and no
// descriptor is left. The clients' waits bound the run (60 s at most).
#include <atomic>

#include "server/tcp/VIServerTestSupport.h"
#include "support/OpenDescriptors.h"

namespace ZB_FILE_LOCAL {

constexpr int kClients = 32;
constexpr int kPings = 500;
constexpr int kUnknown = 50;

TEST_F(VIServerTest, ThirtyTwoClientsGetEveryAnswerOnceAndInOrder) {
    int const descriptors = OpenDescriptors();
    std::atomic<int> answered{0};
    RunClients(kClients, [&](wire::VIServerClient& c, int index) {
        auto f = c.Handshake(kClientWaitMs);
        ASSERT_TRUE(f && f->header.error == 0) << index;
        constexpr int total = kPings + kUnknown;
        // Every eleventh request is an unknown id.
        auto const isUnknown = [](int i) { return i % 11 == 10; };
        for (int i = 0; i < total; ++i) {
            uint32_t const uid = static_cast<uint32_t>(index) << 16 | static_cast<uint32_t>(i);
            ASSERT_TRUE(c.Send(0, isUnknown(i) ? 61u + static_cast<uint32_t>(i) : 32u, uid)) << index;
        }
        for (int i = 0; i < total; ++i) {
            std::optional<wire::Frame> r = c.Receive(kClientWaitMs);
            ASSERT_TRUE(r) << index << " " << i;
            EXPECT_EQ(r->header.uniqueId, static_cast<uint32_t>(index) << 16 | static_cast<uint32_t>(i));
            EXPECT_EQ(r->header.messageId, isUnknown(i) ? 35u : 33u);
            EXPECT_EQ(r->header.error, isUnknown(i) ? 1091 : 0);
            ++answered;
        }
        ASSERT_TRUE(c.Bye());
        EXPECT_TRUE(c.AwaitClose(kClientWaitMs));
        EXPECT_EQ(c.Record().size(), static_cast<std::size_t>(total + 1)) << index;
    });
    EXPECT_EQ(answered.load(), kClients * (kPings + kUnknown));
    EXPECT_TRUE(Pump([] { return TSRegistryCount() == 0; }));
    EXPECT_EQ(m_accepted.load(), kClients);
    EXPECT_EQ(OpenDescriptors(), descriptors);
}

}  // namespace ZB_FILE_LOCAL
