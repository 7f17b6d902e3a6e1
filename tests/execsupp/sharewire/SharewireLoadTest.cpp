// Many data connections at once: each writes values through the fake
// library, which the test echoes back, and reads every one of them; then the
// client shuts down while the library's threads still call back.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "SharewirePrimsTestSupport.h"

namespace ZB_FILE_LOCAL {

constexpr int kConnections = 32;
constexpr int kValues = 500;
// Worker w serves connections w, w + 4, w + 8 and so on, eight each. No two workers share a
// connection, so no call can meet another worker's unfinished one.
constexpr int kWorkers = 4;

TEST_F(SharewirePrimsTest, ManyConnectionsDeliverEveryValueOnceAndShutDownInBoundedTime) {
    // All connections are opened before the first worker starts; the workers only read this list.
    std::vector<uint32_t> refnums;
    for (int i = 0; i < kConnections; ++i)
        refnums.push_back(OpenConnected(2));
    std::atomic<int> delivered{0};
    std::atomic<int> faults{0};
    auto const deliver = Fake<FakeSWDeliverProc>("FakeSWDeliver");
    auto const newValue = Fake<FakeSWNewValueProc>("FakeSWNewValue");
    auto const work = [&](int worker) {
        SWNode node;
        for (int v = 1; v <= kValues; ++v) {
            for (int i = worker; i < kConnections; i += kWorkers) {
                uint32_t refnum = refnums[static_cast<std::size_t>(i)];
                // Unique for each connection and value: connection 3 and value 7 give 300007. This
                // holds while kValues stays below 100000.
                node.data = int64_t{i} * 100000 + v;
                if (RTSWireRefWrite(&refnum, kSWInputRefnum, 0, &node.pb) != mgNoErr)
                    ++faults;
                // The echo of the written value.
                IFlexData* const echo = newValue(node.data, 8);
                deliver(ConnectionOf(static_cast<std::size_t>(i)), echo);
                echo->Release();
                // Wiped so that the number just written cannot pass for the one read back.
                node.data = -1;
                if (RTSWireRefRead(&refnum, kSWInputRefnum, 0, 1, &node.pb) != mgNoErr || node.timedOut != 0 ||
                    node.data != int64_t{i} * 100000 + v)
                    ++faults;
                else
                    ++delivered;
            }
        }
    };
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back(work, w);
    for (std::thread& t : workers)
        t.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_EQ(delivered.load(), kConnections * kValues);
    EXPECT_EQ(Count(kFakeSWWrites), kConnections * kValues);
    // From here on the fake's own threads keep calling back, so the shutdown has to finish while
    // callbacks still arrive.
    Fake<FakeSWStartPumpsProc>("FakeSWStartPumps")();
    auto const start = std::chrono::steady_clock::now();
    SharewireUninit();
    // The limit is the shutdown's own waiting time, so a shutdown that merely waited it out would
    // fail.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kSWShutdownWaitMs));
    Fake<FakeSWStopPumpsProc>("FakeSWStopPumps")();
    EXPECT_EQ(DiagramSW::LiveCount(), 0);
    EXPECT_EQ(gDiagramSWMutex, nullptr);
    // The shutdown has already released these refnums. The client is then started again, so that
    // the fixture's tear-down finds its globals.
    m_opened.clear();
    ASSERT_EQ(SharewireInit(), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
