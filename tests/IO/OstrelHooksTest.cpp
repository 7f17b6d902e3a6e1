// The configuration-explorer hooks: group 0 is the only one, every other
// group is reported as not supported.
#include "IO/OstrelHooks.h"

#include <gtest/gtest.h>

#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Calls the hooks directly and checks their answers, their out parameters and the reports they
// raise while a CapturedReports object is collecting. Reports pile up in call order, so a count or
// last-report check depends on the calls before it and on any clear() between them. Group 0 is
// compared with another group to show which calls report.
TEST(OstrelHooksTest, GroupZeroAnswersAndOthersAreReported) {
    CapturedReports reports;
    EXPECT_EQ(OstrelUpdateToCurrentConfig(0), 0);
    EXPECT_EQ(ZBOstrelIsCurrentConfigCurrent(0), 1);
    EXPECT_EQ(reports.count(), 0u);
    struct Case {
        char const* hook;
        int32_t answer;
        int32_t expected;
        char const* report;
    } const cases[] = {
        {"update", OstrelUpdateToCurrentConfig(3), 1, "OstrelUpdateToCurrentConfig: group not supported"},
        {"current", ZBOstrelIsCurrentConfigCurrent(3), 1, "ZBOstrelIsCurrentConfigCurrent: group not supported"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.answer, c.expected) << c.hook;
    // Both calls ran while the table was being initialised, and braced initialisers are evaluated
    // left to right, so report 0 belongs to "update" and report 1 to "current".
    ASSERT_EQ(reports.count(), 2u);
    EXPECT_EQ(reports.all()[0].text, cases[0].report);
    EXPECT_EQ(reports.all()[1].text, cases[1].report);
    EXPECT_EQ(reports.last().level, kDWarn);
}

TEST(OstrelHooksTest, ItemCountsAndItemsAreNone) {
    CapturedReports reports;
    // Starts at 9 so that the 0 checked below has to be written by the hook.
    int32_t count = 9;
    EXPECT_EQ(OstrelGetNumItems(0, &count), 1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(reports.last().text, "OstrelGetNumItems: group not supported");
    EXPECT_EQ(OstrelGetNumItems(0, nullptr), 1);
    reports.clear();
    int32_t item = 5;
    EXPECT_EQ(OstrelGetItemInfo(0, 1, 2, nullptr), 1);
    EXPECT_EQ(OstrelGetItemInfo(0, 1, 2, &item), 107);
    EXPECT_EQ(OstrelGetItem(0, 1, 2, &item), 107);
    EXPECT_EQ(item, 0);
    EXPECT_EQ(reports.count(), 0u);
    EXPECT_EQ(OstrelGetItemInfo(4, 1, 2, &item), 107);
    item = 5;
    EXPECT_EQ(OstrelGetItem(4, 1, 2, &item), 107);
    EXPECT_EQ(item, 0);
    ASSERT_EQ(reports.count(), 2u);
    EXPECT_EQ(reports.last().text, "ZBOstrelIsCurrentConfigCurrent: group not supported");
    EXPECT_EQ(OstrelNewDialog(), 53);
    EXPECT_EQ(GetTargetStringForAssistant(), 0);
}

}  // namespace ZB_FILE_LOCAL
