// The port of a listener: bound again at once while a connection of the
// listener before it is in TIME-WAIT, and refused with 60, reported with
// the port, while another listener holds it.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/SocketTestSupport.h"

namespace ZB_FILE_LOCAL {

MagicCookie_t ListenOn(uint16_t port, MgErr* err) {
    NetAddr params;
    NCListenParamsInit(&params, port);
    params.ip = kLoopback;
    MagicCookie_t listener = 0;
    *err = NCCreateListener2(&params, &listener, 1, nullptr);
    return listener;
}

TEST_F(SocketTest, AListenerBindsThePortAgainWhileAConnectionOfTheOneBeforeIsInTimeWait) {
    ASSERT_FALSE(gNCSettings.setReuseAddr) << "the default";
    MagicCookie_t client = 0, server = 0;
    ASSERT_NO_FATAL_FAILURE(Connect(1, &client, &server));
    int32_t fd = -1;
    uint16_t port = 0;
    ASSERT_EQ(NCGetSocket(server, &fd), mgNoErr);
    ASSERT_EQ(PlatformSocketGetName(fd, nullptr, &port), 0);
    // The server's end closes first: it is the one left in TIME-WAIT.
    EXPECT_EQ(NCClose(server), mgNoErr);
    EXPECT_EQ(Read(client, 1, kWaitMs, kNCReadStandard).err, ncConnClosedErr);
    EXPECT_EQ(NCClose(client), mgNoErr);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    MgErr err = mgNoErr;
    MagicCookie_t const again = ListenOn(port, &err);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_NE(again, 0u);
    EXPECT_EQ(NCClose(again), mgNoErr);
}

TEST_F(SocketTest, APortThatAnotherListenerHoldsIsRefusedWith60AndReportedWithThePort) {
    uint16_t port = 0;
    MagicCookie_t const holder = Listen(1, &port);
    ASSERT_NE(holder, 0u);
    CapturedReports reports;
    MgErr err = mgNoErr;
    EXPECT_EQ(ListenOn(port, &err), 0u);
    EXPECT_EQ(err, ncAddrInUseErr);
    EXPECT_TRUE(reports.contains("NCCreateListener2: cannot bind port " + std::to_string(port) + ", err=60"));
    EXPECT_EQ(NCClose(holder), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
