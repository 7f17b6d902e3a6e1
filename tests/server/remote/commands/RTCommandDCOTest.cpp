// The host's requests on a front-panel object's operation flags, through
// the hook the engine's start-up fills.
#include <gtest/gtest.h>

#include "server/remote/RTPanelFixture.h"
#include "server/remote/commands/RTCommandHooks.h"

namespace ZB_FILE_LOCAL {

class RTCommandDCOTest : public rtpanel::RTPanelFixture {
protected:
    void SetUp() override {
        RTPanelFixture::SetUp();
        InstallRTCommandDCOHooks();
    }
    void TearDown() override {
        GetRTCommandHooks() = m_saved;
        RTPanelFixture::TearDown();
    }
    static void SetOpFlags(DataSpace* ds, int32_t index, uint8_t set, uint8_t clear) {
        GetRTCommandHooks().setDCOOpFlags(ds, index, set, clear);
    }

    RTCommandHooks const m_saved = GetRTCommandHooks();
};

// The bits to clear go first, then those to set: a bit in both stays set.
TEST_F(RTCommandDCOTest, TheOperationFlagsAreClearedThenSet) {
    Record(1)->notifyFlags = 0x3;
    SetOpFlags(DS(), 1, 0x4, 0x3);
    EXPECT_EQ(Record(1)->notifyFlags, 0x4);
    SetOpFlags(DS(), 1, 0x1, 0x1);
    EXPECT_EQ(Record(1)->notifyFlags, 0x5);
    EXPECT_EQ(Record(0)->notifyFlags, 0) << "only the object named";
}

// An index outside the table, or no data space, changes nothing.
TEST_F(RTCommandDCOTest, AnObjectOutsideTheTableChangesNothing) {
    for (int32_t i = 0; i < rtpanel::kObjects; ++i)
        Record(i)->notifyFlags = 0;
    SetOpFlags(DS(), rtpanel::kObjects, 0xFF, 0);
    SetOpFlags(DS(), -1, 0xFF, 0);
    SetOpFlags(nullptr, 0, 0xFF, 0);
    for (int32_t i = 0; i < rtpanel::kObjects; ++i)
        EXPECT_EQ(Record(i)->notifyFlags, 0) << i;
}

}  // namespace ZB_FILE_LOCAL
