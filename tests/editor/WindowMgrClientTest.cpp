// The application's window-manager client: made once at the start event,
// registered while it lives, and unregistered when it goes.
#include "editor/WindowMgrClient.h"

#include <gtest/gtest.h>

#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

class WindowMgrClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(gZBWM, nullptr);
        m_before = gWM.m_clientApp;
    }
    void TearDown() override {
        ZBWindowMgrUninit();
        gWM.m_clientApp = m_before;
    }
    void* m_before = nullptr;
};

TEST_F(WindowMgrClientTest, ASecondInitKeepsTheClientWhichTheWindowManagerKnows) {
    ASSERT_EQ(ZBWindowMgrInit(), mgNoErr);
    ZBWindowMgr* const first = gZBWM;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(gWM.m_clientApp, first);
    EXPECT_EQ(first->Registration(), &gWM);
    EXPECT_TRUE(first->Windows().empty());
    ASSERT_EQ(ZBWindowMgrInit(), mgNoErr);
    EXPECT_EQ(gZBWM, first);
    ZBWindowMgrUninit();
    EXPECT_EQ(gZBWM, nullptr);
    EXPECT_EQ(gWM.m_clientApp, nullptr);
    ZBWindowMgrUninit();
    EXPECT_EQ(gZBWM, nullptr);
}

TEST_F(WindowMgrClientTest, AClientGoesFromTheWindowManagerItRegisteredWith) {
    CapturedReports reports;
    {
        ZBWindowMgr client;
        EXPECT_EQ(gWM.m_clientApp, &client);
        client.Windows().insert(nullptr);
    }
    EXPECT_EQ(gWM.m_clientApp, nullptr);
    EXPECT_FALSE(reports.contains("Bad Window Manager!"));
}

}  // namespace ZB_FILE_LOCAL
