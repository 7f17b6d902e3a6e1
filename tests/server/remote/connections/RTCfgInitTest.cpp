// The target's configuration file: named into an empty preference path,
// through the application interface as the base layer calls it; a path the
// launcher's "-pref" gave stays.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/base/MainEventServices.h"
#include "editor/events/AppInterface.h"
#include "manager/config/ConfigAccess.h"
#include "server/remote/connections/RTConfigKeys.h"

namespace ZB_FILE_LOCAL {

class RTCfgInitTest : public testing::Test {
protected:
    void SetUp() override {
        m_saved = GetMainEventServices().ezbCfgInit;
        GetMainEventServices().ezbCfgInit = RTCfgInit;
    }
    void TearDown() override { GetMainEventServices().ezbCfgInit = m_saved; }

    char m_path[CfgAccess::kPrefPathSize] = {};

private:
    MgErr (*m_saved)(char*) = nullptr;
};

TEST_F(RTCfgInitTest, AnEmptyPathBecomesTheTargetsConfigurationFile) {
    EXPECT_EQ(ZBMGAppInterfaceGet()->EZBCfgInit(m_path), mgNoErr);
    EXPECT_STREQ(m_path, "/c/ql-rt.ini");
}

TEST_F(RTCfgInitTest, APathGivenByPrefIsKept) {
    std::strcpy(m_path, "/c/other.ini");
    EXPECT_EQ(ZBMGAppInterfaceGet()->EZBCfgInit(m_path), mgNoErr);
    EXPECT_STREQ(m_path, "/c/other.ini");
    EXPECT_EQ(RTCfgInit(nullptr), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
