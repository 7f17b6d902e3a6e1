// Execution threads release object references and number notices for the
// host while the host channel reads on the user-interface thread: every
// notice gets its own sequence number and every released reference leaves
// the mapping.
#include <set>
#include <thread>

#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/RTConnTestSupport.h"
#include "server/remote/hostservices/RTObjRefRelease.h"

namespace ZB_FILE_LOCAL {

constexpr int kThreads = 8;
constexpr int kPerThread = 200;
constexpr int kHostMessages = 50;
constexpr ZBObjReference_t kFirstRef = 0x1000;

using RTThreadedNoticesTest = RTConnFixture;

TEST_F(RTThreadedNoticesTest, ReleasesAndNoticesFromEightThreadsWhileTheHostChannelReads) {
    Accept();
    ASSERT_NE(m_conn, nullptr);
    RZBObjectReferenceMapping mapping;
    RZBObjectReferenceMapping* const saved = gEZBObjRefMapping;
    gEZBObjRefMapping = &mapping;
    for (int i = 0; i < kThreads * kPerThread; ++i)
        ASSERT_EQ(mapping.AddZBObjRefPair(kFirstRef + i, static_cast<uint32_t>(i + 1)), 0);

    std::mutex seqMutex;
    std::vector<uint32_t> seqs;
    auto number = [&](RTConnection* conn) {
        MsgInfo msg;
        InitMsgInfo(nullptr, &msg, kOpPingFromEZB, nullptr, m_protocol, conn);
        std::lock_guard<std::mutex> lock(seqMutex);
        seqs.push_back(msg.seqNo);
    };
    // The reading side resolves a reference and numbers its own notice.
    onCommand = [&](RTConnection* conn) {
        mapping.AddZBObjRefPair(0x9000 + static_cast<ZBObjReference_t>(ReceivedCount()), 0);
        number(conn);
    };

    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                ReleaseRemoteObjRef(kFirstRef + t * kPerThread + i);
                number(m_conn);
            }
            ++finished;
        });
    wire::HTPHeader ping;
    ping.opCode = kOpPing;
    for (int i = 0; i < kHostMessages; ++i)
        m_client.SendNext(ping);
    bool const read = PumpUntil([&] { return ReceivedCount() == kHostMessages && finished == kThreads; });
    for (std::thread& t : threads)
        t.join();
    onCommand = nullptr;
    gEZBObjRefMapping = saved;

    EXPECT_TRUE(read);
    for (int i = 0; i < kThreads * kPerThread; ++i)
        EXPECT_EQ(mapping.LastIndexOf(kFirstRef + i), -1) << i;
    EXPECT_EQ(mapping.NElts(), kHostMessages);
    EXPECT_EQ(seqs.size(), size_t{kThreads * kPerThread + kHostMessages});
    EXPECT_EQ(std::set<uint32_t>(seqs.begin(), seqs.end()).size(), seqs.size()) << "a sequence number twice";
}

}  // namespace ZB_FILE_LOCAL
