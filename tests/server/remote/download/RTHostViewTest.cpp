// A VI shown to the host: its charts join the connection's list of points
// sent, each starting at none.
#include <gtest/gtest.h>

#include "server/panel/EZBExtraDCOInfoList.h"
#include "server/remote/RTConnTestSupport.h"
#include "server/remote/RTPanelFixture.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/download/RTHostView.h"

namespace ZB_FILE_LOCAL {

class RTHostViewTest : public RTConnFixture, public rtpanel::ChartPanelVI {
protected:
    void SetUp() override {
        RTConnFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(Accept());
        ASSERT_NO_FATAL_FAILURE(Make());
    }
    void TearDown() override {
        if (RTConnection* const conn = Conn())
            conn->extraDCOInfo.Remove(DS());
        Drop();
        RTConnFixture::TearDown();
    }
};

TEST_F(RTHostViewTest, TheVIsChartJoinsTheListWithNoPointSent) {
    ASSERT_EQ(RTRememberCharts(Conn(), DS()), mgNoErr);
    uint32_t* values = nullptr;
    ASSERT_EQ(Conn()->extraDCOInfo.GetPreviousXValues(DS(), rtpanel::kChart, &values), 0);
    ASSERT_NE(values, nullptr);
    EXPECT_EQ(values[0], 0u);
    // An object that is no chart has no entry.
    EXPECT_EQ(Conn()->extraDCOInfo.GetPreviousXValues(DS(), 0, &values), 1);
}

TEST_F(RTHostViewTest, WithoutAConnectionOrADataSpaceNothingIsAdded) {
    EXPECT_EQ(RTRememberCharts(nullptr, DS()), mgNoErr);
    EXPECT_EQ(RTRememberCharts(Conn(), nullptr), mgNoErr);
    uint32_t* values = nullptr;
    EXPECT_EQ(Conn()->extraDCOInfo.GetPreviousXValues(DS(), rtpanel::kChart, &values), 1);
}

}  // namespace ZB_FILE_LOCAL
