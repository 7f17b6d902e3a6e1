// The quit's clean-up of the front-panel connections: every connected
// client is sent the close message once and its connection goes away.
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/connection/FPProtocolGlobals.h"

namespace ZB_FILE_LOCAL {

using wire::FPPClient;
using wire::FPPFrame;

class FPShutdownTest : public FPLoopbackTest {
protected:
    void TearDown() override {
        FPLoopbackTest::TearDown();
        // The flag belongs to the process-wide gFP and the clean-up leaves it at 1, so it is
        // cleared for the tests that follow.
        gFP.shuttingDown = 0;
    }
};

// Counts all close messages a client has received, so that a repeated one is noticed.
size_t CloseCount(FPPClient const& client) {
    size_t n = 0;
    for (FPPFrame const& f : client.frames())
        n += f.OpCode() == wire::kFPPOpServerClose ? 1 : 0;
    return n;
}

TEST_F(FPShutdownTest, WithoutConnectionsOnlyTheShuttingDownWordIsSet) {
    // The test means something only if no connection is left over from before.
    ASSERT_TRUE(FPConnectionIDs().empty());
    FPPCleanUpConnections();
    EXPECT_EQ(gFP.shuttingDown.load(), 1);
    EXPECT_TRUE(FPConnectionIDs().empty());
}

TEST_F(FPShutdownTest, QuitClosesEveryConnectedClientOnceThroughTheHook) {
    FPPClient first;
    FPPClient second;
    ASSERT_NE(ConnectOpened(first), nullptr);
    ASSERT_NE(ConnectOpened(second), nullptr);
    ASSERT_EQ(FPConnectionIDs().size(), 2u);
    ASSERT_NE(GetMainEventServices().cleanUPFPPConnections, nullptr);
    GetMainEventServices().cleanUPFPPConnections();
    EXPECT_EQ(gFP.shuttingDown.load(), 1);
    // The connections may still be winding down when the hook returns, so the server is pumped
    // until the list is empty.
    EXPECT_TRUE(FPPump([] { return FPConnectionIDs().empty(); }));
    for (FPPClient* client : {&first, &second}) {
        bool closed = false;
        // The client reads until the server ends the connection. Only then are its frames
        // complete, so that the count and the last op-code below can be relied on.
        Step(*client, [&](FPPClient& c) { closed = c.AwaitPeerClose(kFPWaitMs); });
        EXPECT_TRUE(closed);
        EXPECT_EQ(CloseCount(*client), 1u);
        EXPECT_EQ(client->frames().back().OpCode(), wire::kFPPOpServerClose);
    }
    FPPCleanUpConnections();  // a second quit finds nothing to close
    EXPECT_TRUE(FPConnectionIDs().empty());
}

}  // namespace ZB_FILE_LOCAL
