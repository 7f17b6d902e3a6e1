// The user's response about running VIs at quit time: read only while
// quitting once reported, reported only while quitting, the last report kept.
#include <gtest/gtest.h>

#include "editor/events/QuitHandling.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// Every test gets its own quit state, so a response reported in one cannot be read in another.
class QuitResponseTest : public ::testing::Test {
protected:
    ZBQuitState m_state;
    CapturedReports m_reports;
};

TEST_F(QuitResponseTest, ReadingBeforeQuittingGivesZeroAndLeavesTheDestination) {
    // A value that the function would not produce here, so an unwanted write to the destination
    // shows.
    int32_t response = 77;
    EXPECT_EQ(ZBQuitTimeUserResponseForRunningVIs(&m_state, &response, 0), 0);
    EXPECT_EQ(response, 77);
    m_state.quitting = 1;
    EXPECT_EQ(ZBQuitTimeUserResponseForRunningVIs(&m_state, &response, 0), 0) << "nothing reported yet";
    EXPECT_EQ(response, 77);
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(QuitResponseTest, AReportOutsideTheQuitIsRefused) {
    int32_t response = 1;
    // The last argument picks the direction: 1 reports the response, 0 reads it back. Outside a
    // quit the report gives 0 and leaves the state unmarked.
    EXPECT_EQ(ZBQuitTimeUserResponseForRunningVIs(&m_state, &response, 1), 0);
    EXPECT_EQ(m_state.responseReported, 0);
    EXPECT_TRUE(m_reports.contains("ZBQuitTimeUserResponseForRunningVIs should only be called when ZB is quitting"));
    // A null pointer is refused with 0 and a report of its own.
    EXPECT_EQ(ZBQuitTimeUserResponseForRunningVIs(&m_state, nullptr, 0), 0);
    EXPECT_TRUE(
        m_reports.contains("userResponse parm can not be NULL When calling ZBQuitTimeUserResponseForRunningVIs"));
}

TEST_F(QuitResponseTest, ASecondReportKeepsTheSecondValueAndIsReportedOnce) {
    m_state.quitting = 1;
    int32_t first = 4;
    int32_t second = 9;
    EXPECT_EQ(ZBQuitTimeUserResponseForRunningVIs(&m_state, &first, 1), 1);
    EXPECT_EQ(m_reports.count(), 0u);
    // The repeated report still returns 1 and replaces 4 by 9. It only adds a message, and the
    // count of 1 shows that the first report added none.
    EXPECT_EQ(ZBQuitTimeUserResponseForRunningVIs(&m_state, &second, 1), 1);
    EXPECT_EQ(m_reports.count(), 1u);
    EXPECT_TRUE(m_reports.contains("User's response about running VI is already reported once"));
    int32_t read = 0;
    EXPECT_EQ(ZBQuitTimeUserResponseForRunningVIs(&m_state, &read, 0), 1);
    EXPECT_EQ(read, 9);
}

}  // namespace ZB_FILE_LOCAL
