// The user-interface loop's idle wait and the socket layer: a completion
// that the user-interface thread is to run ends the wait.
#include <gtest/gtest.h>

#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/threads/OccurrenceManager.h"
#include "platform/PlatformClock.h"
#include "support/SocketTestSupport.h"

namespace ZB_FILE_LOCAL {

// The socket layer's set-up with the window manager on the test's thread.
class WindowLoopSocketTest : public SocketTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SocketTest::SetUp());
        ASSERT_EQ(WEventQueueInit(1), mgNoErr);
        ASSERT_EQ(WMgrInit(0, nullptr), mgNoErr);
    }
    void TearDown() override {
        WMgrUninit();
        WEventQueueInit(0);
        SocketTest::TearDown();
    }

    // Runs the wakes and the work of the connect until a short wait passes
    // quietly: the socket layer's poll handler is armed again (a fired one
    // not yet run takes no further wake) and no earlier wake is left.
    static void Settle() {
        do
            OccurProcessGroup(gMainThreadGroupIndex);
        while (WIdleWait(sysClkRateGet() / 10) == 1 || OccurGroupHasWork(gMainThreadGroupIndex));
    }
    // Waits, each time up to a bound no completion comes near, until a wake
    // finds a fired handler for this thread. False when a wait ran to its bound.
    static bool WokenWithWork() {
        while (WIdleWait(5 * sysClkRateGet()) == 1)
            if (OccurGroupHasWork(gMainThreadGroupIndex))
                return true;
        return false;
    }
};

TEST_F(WindowLoopSocketTest, AReadCompletionForTheUserInterfaceThreadEndsALongIdleWait) {
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(Connect(0, &client, &server));
    char buffer[4];
    int32_t count = sizeof buffer;
    Completions done;
    ASSERT_EQ(NCRead2(server, buffer, &count, -1, Completions::Proc, done.Arg(), kNCReadStandard), ncInProgress);
    Settle();
    int32_t n = 4;
    ASSERT_EQ(NCWrite2(client, "wxyz", &n, -1, Completions::Proc, done.Arg()), mgNoErr);
    EXPECT_TRUE(WokenWithWork());
    ASSERT_TRUE(PumpUntilCount(done, 1));
    EXPECT_EQ(done.Last().bytes, "wxyz");
    NCClose(client);
    NCClose(server);
}

}  // namespace ZB_FILE_LOCAL
