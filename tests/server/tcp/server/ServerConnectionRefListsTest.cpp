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

}  // namespace ZB_FILE_LOCAL
