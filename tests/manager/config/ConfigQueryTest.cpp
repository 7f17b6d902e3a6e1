// Tests of the configuration-query entries, whose library this target lacks.
#include <gtest/gtest.h>

#include "manager/config/ConfigQueries.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"

TEST(ConfigQuery, EveryEntryReportsAndReturns1) {
    CapturedReports reports;
    uint32_t u = 0;
    char text[8];
    int32_t n = 0;
    EXPECT_EQ(CfqGetCurrentConfiguration(nullptr), 1);
    EXPECT_EQ(CfqIsCurrentConfigCurrent(), 1);
    EXPECT_EQ(CfqGetU32Attrib(nullptr, 0, &u), 1);
    EXPECT_EQ(CfqGetCStringAttrib(nullptr, 0, text, 8), 1);
    EXPECT_EQ(CfqGetAllVirtualChannels(nullptr, nullptr, nullptr, &n), 1);
    EXPECT_EQ(CfqGetAllVirtualChannelsEx(nullptr, nullptr, nullptr, nullptr, &n), 1);
    EXPECT_EQ(reports.count(kDWarn), 6u);
    EXPECT_EQ(reports.last().text, "cfqcapi functions not supported on OS");
}

TEST_F(ZoneTest, ConfigQueryDefaultPathIsCopiedOnceAndCleared) {
    OwnedPath first = Owned(fAbsPath, {"c", "a"});
    OwnedPath second = Owned(fAbsPath, {"c", "b"});
    CfqSetDefaultPath(first.get());
    CfqSetDefaultPath(second.get());  // ignored; the copy of the first stays (no leak)
    CfqClearDefaultPath();
    CfqClearDefaultPath();
    CfqSetDefaultPath(second.get());
    CfqClearDefaultPath();
}
