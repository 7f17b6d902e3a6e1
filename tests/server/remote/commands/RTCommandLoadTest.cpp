// A bounded load: an admitted host pipelines 2000 kOpPing and 500 kOpSync
// requests and receives every acknowledgement once, in order, answering the
// right sequence number, within a 60 s deadline.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "context/execbehavior/RTOpCodes.h"
#include "server/remote/RTCommandTestSupport.h"

namespace ZB_FILE_LOCAL {

// The loop sends a sync at every fifth position, so the two counts must keep the ratio 4 to 1:
// 2500 requests give 2500 / 5 = 500 syncs.
constexpr int kPings = 2000;
constexpr int kSyncs = 500;
constexpr int kDeadlineMs = 60000;

struct Sent {
    uint32_t seq;
    uint32_t reply;
    uint32_t result;
};

TEST_F(RTCommandFixture, PipelinedPingsAndSyncsAreAllAnsweredOnceInOrder) {
    Connect();
    ASSERT_EQ(Confirm(""), 1);
    std::vector<Sent> sent;
    std::vector<wire::HTPMessage> got;
    std::atomic<bool> hostDone{false};
    // The host needs its own thread because this one must pump the target meanwhile. Until the
    // join only the host thread touches sent and got.
    std::thread host([&] {
        for (int i = 0; i < kPings + kSyncs; ++i) {
            bool const sync = i % 5 == 4;
            wire::HTPHeader h = Request(sync ? kOpSync : kOpPing);
            // A sync returns this word as its result and a ping returns 0, so request 9 expects 9
            // and request 8 expects 0.
            h.Param(36) = static_cast<uint32_t>(i);
            uint32_t const seq = m_client.SendNext(h);
            sent.push_back({seq, sync ? uint32_t{kOpSyncAck} : uint32_t{kOpPingAck}, sync ? uint32_t(i) : 0u});
        }
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
        while (got.size() < sent.size() && std::chrono::steady_clock::now() < deadline)
            if (auto m = m_client.Receive(100))
                got.push_back(*m);
        hostDone = true;
    });
    bool const finished = PumpUntil([&] { return hostDone.load(); }, kDeadlineMs + 5000);
    // Joined before ASSERT_TRUE, whose early return would destroy a thread still joinable and so
    // terminate the program.
    host.join();
    ASSERT_TRUE(finished);
    ASSERT_EQ(got.size(), sent.size());
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "request " << i);
        EXPECT_EQ(got[i].header.opCode, sent[i].reply);
        EXPECT_EQ(got[i].header.answeredSeq, sent[i].seq);
        EXPECT_EQ(got[i].header.result, sent[i].result);
        EXPECT_EQ(got[i].header.error, 0);
    }
    // Nothing more comes.
    Pump();
    EXPECT_FALSE(m_client.Receive(50).has_value());
}

}  // namespace ZB_FILE_LOCAL
