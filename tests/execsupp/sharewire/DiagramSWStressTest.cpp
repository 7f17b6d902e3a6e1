// Data and status callbacks from two threads of the library meet
// connections that the test opens, reads and releases meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "DiagramSWTestSupport.h"

namespace ZB_FILE_LOCAL {

TEST_F(DiagramSWTest, LibraryThreadsMeetOpensReadsAndReleases) {
    DiagramSW* kept = Open(kSWRead);
    SetStatus(0, kSWStatusActive);
    Fake<FakeSWStartPumpsProc>("FakeSWStartPumps")();
    auto const calls = Fake<FakeSWPumpCallsProc>("FakeSWPumpCalls");
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    auto const keptHasData = [&] {
        ThMutexLock lock(gDiagramSWMutex);
        return kept->m_hasData == 1;
    };
    // A loaded machine may run the data pump late: the rounds go on until
    // it has reached the kept connection too.
    int rounds = 0;
    while (rounds < 40 ||
           ((calls() < 20 || !keptHasData()) && std::chrono::steady_clock::now() < deadline)) {
        DiagramSW* object = Open(kSWRead);
        SetStatus(m_connections.size() - 1, kSWStatusActive);
        std::this_thread::yield();
        {
            ThMutexLock lock(gDiagramSWMutex);
            DiagramSWParamBlock pb{};
            pb.accessMode = kSWRead;
            object->UpdateDataOutputTerminal(false, &pb);
            kept->UpdateDataOutputTerminal(false, &pb);
        }
        Close(object);
        ++rounds;
    }
    EXPECT_GE(Fake<FakeSWStopPumpsProc>("FakeSWStopPumps")(), 20);
    EXPECT_TRUE(keptHasData());
    Close(kept);
}

}  // namespace ZB_FILE_LOCAL
