// A server connection's reference lists used from two threads at once: the
// user-interface thread hands references to the client and takes them back
// while the receive thread checks the references requests name.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "server/tcp/BodyTestSupport.h"
#include "server/tcp/SocketlessConnTestSupport.h"
#include "server/tcp/server/ServerConnection.h"

namespace ZB_FILE_LOCAL {

constexpr int kRounds = 2000;
constexpr uint32_t kHeld = 0x500;

class ServerConnectionRefListsTest : public BodyTest {
protected:
    SocketlessConnScope const m_socketless;
};

TEST_F(ServerConnectionRefListsTest, RetainsAndForgetsRaceNoChecksOfTheReceiveThread) {
    ServerConnection conn(nullptr, reinterpret_cast<unsigned char const*>("\x04" "test"), 0x7F000001, 1, 0);
    ASSERT_EQ(conn.RetainObjRef(kHeld), mgNoErr);
    std::atomic<bool> done{false};
    std::thread receive([&] {
        int held = 0;
        do {
            held += TSCheckClientRef(&conn, kTSObjRefs, kHeld) == mgNoErr;
            EXPECT_GE(conn.HeldCount(kTSObjRefs), 1);
        } while (!done);
        EXPECT_GT(held, 0);
    });
    for (int i = 0; i < kRounds; ++i) {
        uint32_t const ref = kHeld + 1 + static_cast<uint32_t>(i % 16);
        EXPECT_EQ(conn.RetainObjRef(ref), mgNoErr);
        EXPECT_TRUE(conn.Holds(kTSObjRefs, ref));
        EXPECT_TRUE(conn.Forget(kTSObjRefs, ref));
    }
    done = true;
    receive.join();
    EXPECT_EQ(conn.HeldCount(kTSObjRefs), 1);
    EXPECT_TRUE(conn.Forget(kTSObjRefs, kHeld));
}

// A reference handed out again is held once more: each hand-out is counted
// and each release takes one back, whatever came between.
TEST_F(ServerConnectionRefListsTest, EachHandOutOfAReferenceTakesItsOwnRelease) {
    ServerConnection conn(nullptr, reinterpret_cast<unsigned char const*>("\x04" "test"), 0x7F000001, 1, 0);
    constexpr uint32_t kA = 0x600, kB = 0x601;
    for (uint32_t ref : {kA, kA, kB, kA})
        ASSERT_EQ(conn.RetainObjRef(ref), mgNoErr);
    EXPECT_EQ(conn.HeldCount(kTSObjRefs), 4);
    EXPECT_EQ(conn.HeldCount(kTSVIRefs), 0) << "the kinds keep lists of their own";
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(conn.Holds(kTSObjRefs, kA)) << i;
        EXPECT_TRUE(conn.Forget(kTSObjRefs, kA)) << i;
    }
    EXPECT_FALSE(conn.Holds(kTSObjRefs, kA));
    EXPECT_FALSE(conn.Forget(kTSObjRefs, kA)) << "every hand-out given back";
    EXPECT_TRUE(conn.Holds(kTSObjRefs, kB));
    EXPECT_EQ(conn.HeldCount(kTSObjRefs), 1);
    EXPECT_TRUE(conn.Forget(kTSObjRefs, kB));
    EXPECT_EQ(conn.HeldCount(kTSObjRefs), 0);
}

// A client handed the same reference many times is held by its count.
TEST_F(ServerConnectionRefListsTest, ManyHandOutsOfOneReferenceAreCounted) {
    ServerConnection conn(nullptr, reinterpret_cast<unsigned char const*>("\x04" "test"), 0x7F000001, 1, 0);
    constexpr int kHandOuts = 100000;
    for (int i = 0; i < kHandOuts; ++i)
        ASSERT_EQ(conn.RetainVIRef(kHeld), mgNoErr);
    EXPECT_EQ(conn.HeldCount(kTSVIRefs), kHandOuts);
    for (int i = 0; i < kHandOuts; ++i)
        ASSERT_TRUE(conn.Forget(kTSVIRefs, kHeld));
    EXPECT_FALSE(conn.Holds(kTSVIRefs, kHeld));
}

}  // namespace ZB_FILE_LOCAL
