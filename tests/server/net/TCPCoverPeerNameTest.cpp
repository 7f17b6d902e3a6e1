// A wait on a listener that asks for the peer's host name while the name
// service hangs: the look-up waits on the VI's own thread, and the socket
// monitor meanwhile goes on serving the other connections.
#include "server/net/TCPCovers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "platform/PlatformSockets.h"
#include "server/net/SocketCoverTestSupport.h"
#include "support/TestGate.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

// Reverse look-ups hold until released (a minute at most), then answer
// from the test table; the table's service is back at the end.
class HeldReverseLookups {
public:
    HeldReverseLookups() {
        Entered() = 0;
        Gate::Close();
        PlatformSetNameService(&kService);
    }
    ~HeldReverseLookups() {
        Release();
        PlatformSetNameService(TestNameService::Service());
    }
    HeldReverseLookups(HeldReverseLookups const&) = delete;
    HeldReverseLookups& operator=(HeldReverseLookups const&) = delete;

    static void Release() { Gate::Open(); }
    static bool IsReleased() { return Gate::IsOpen(); }
    // The look-ups that started.
    static std::atomic<int>& Entered() {
        static std::atomic<int> n{0};
        return n;
    }

private:
    using Gate = TestGate<HeldReverseLookups>;
    static int32_t ByAddr(uint32_t ip, char* name, size_t size) {
        ++Entered();
        Gate::Pass(std::chrono::minutes(1));
        return TestNameService::ByAddr(ip, name, size);
    }
    static constexpr PlatformNameService kService = {TestNameService::ByName, ByAddr};
};

class TCPCoverPeerNameTest : public SocketCoverTest {};

TEST_F(TCPCoverPeerNameTest, AHeldNameLookUpLeavesTheOtherConnectionsServed) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(CoverPair(&client, &server));
    uint16_t port = 0;
    MagicCookie_t const listener = CoverListener(&port);
    ASSERT_NE(listener, 0u);
    HeldReverseLookups const held;

    // The wait is armed before the peer connects, so its completion comes
    // from the socket monitor.
    StringVar address;
    MagicCookie_t conn = 0;
    uint16_t remotePort = 0;
    int32_t timeout = kWaitMs;
    TCPWaitBlock block = {VI(), 0, 0, &conn, &remotePort, address.Var(), listener, &timeout, 1};
    ASSERT_EQ(SlotRoutine<decltype(TCPWaitListenCover)>(376)(&block), ncInProgress);
    int32_t const peer = PlatformSocketCreate(kPlatformAfInet, kPlatformSockStream);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(PlatformSocketConnect(peer, kLoopback, port), 0);
    EXPECT_TRUE(Resumed()) << "the accept's completion did not wait on the name service";
    EXPECT_EQ(HeldReverseLookups::Entered().load(), 0);

    // Another VI reads on the other connection while this VI's look-up is held.
    std::atomic<bool> servedWhileHeld{false};
    std::string readBytes;
    std::thread other([&] {
        AdoptedThread const thread;
        CoverVI vi("Other.vi");
        vi.Start();
        if (WaitFor([] { return HeldReverseLookups::Entered().load() == 1; }, std::chrono::milliseconds(kWaitMs))) {
            StringVar data;
            TCPCoverBlock read = {vi.VI(), 0, 0, data.Var()};
            MgErr const err = SlotRoutine<decltype(TCPReadCover)>(380)(server, 4, kWaitMs, &read, kNCReadStandard);
            bool const written = vi.CoverWrite(client, "ping", 0).err == mgNoErr;
            bool const done = vi.Finished(err, read.error) == mgNoErr;
            servedWhileHeld = err == ncInProgress && written && done && !HeldReverseLookups::IsReleased();
            readBytes = data.Text();
        }
        HeldReverseLookups::Release();
        vi.Stop();
    });
    MgErr const finished = SlotRoutine<decltype(TCPFinishWait)>(382)(&block);
    other.join();

    EXPECT_TRUE(servedWhileHeld);
    EXPECT_EQ(readBytes, "ping");
    EXPECT_EQ(HeldReverseLookups::Entered().load(), 1);
    EXPECT_EQ(finished, mgNoErr);
    EXPECT_NE(conn, 0u);
    EXPECT_EQ(conn, block.conn);
    EXPECT_NE(remotePort, 0);
    EXPECT_EQ(address.Text(), "localhost");
    EXPECT_TRUE(IsOpen(conn));
    PlatformSocketClose(peer);
}

// Without a name asked for, the wait's completion gives the dotted address
// and the finish looks nothing up.
TEST_F(TCPCoverPeerNameTest, APendingWaitForTheDottedAddressLooksNothingUp) {
    uint16_t port = 0;
    MagicCookie_t const listener = CoverListener(&port);
    ASSERT_NE(listener, 0u);
    HeldReverseLookups const held;
    StringVar address;
    MagicCookie_t conn = 0;
    uint16_t remotePort = 0;
    int32_t timeout = kWaitMs;
    TCPWaitBlock block = {VI(), 0, 0, &conn, &remotePort, address.Var(), listener, &timeout, 0};
    ASSERT_EQ(SlotRoutine<decltype(TCPWaitListenCover)>(376)(&block), ncInProgress);
    int32_t const peer = PlatformSocketCreate(kPlatformAfInet, kPlatformSockStream);
    ASSERT_GE(peer, 0);
    ASSERT_EQ(PlatformSocketConnect(peer, kLoopback, port), 0);
    ASSERT_TRUE(Resumed());
    EXPECT_EQ(SlotRoutine<decltype(TCPFinishWait)>(382)(&block), mgNoErr);
    EXPECT_EQ(address.Text(), "127.0.0.1");
    EXPECT_NE(remotePort, 0);
    EXPECT_EQ(HeldReverseLookups::Entered().load(), 0);
    PlatformSocketClose(peer);
}

}  // namespace ZB_FILE_LOCAL
