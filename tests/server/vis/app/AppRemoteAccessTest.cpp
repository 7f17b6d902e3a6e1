// Remote callers of application properties and methods: refused for the
// remote-administration selectors by default, admitted with
// "server.app.remoteAdminAllowed", refused everywhere with the context's
// switch off; local callers always admitted.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>

#include "context/app/TargetRefRequests.h"
#include "context/app/ThisApp.h"
#include "objmgr/core/ObjMgrServices.h"
#include "server/base/AppClassDescriptors.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjClassTable.h"
#include "server/vis/VisTestSupport.h"
#include "server/vis/app/AppRemoteAccess.h"
#include "support/TestConfig.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/EngineTDServices.h"

namespace ZB_FILE_LOCAL {

class AppRemoteAccessTest : public VisTest {
protected:
    void SetUp() override {
        VisTest::SetUp();
        InstallClassIDMapServices();
        InstallZBObjClassServices();
        ASSERT_EQ(InitTDTable(), mgNoErr);
    }
    void TearDown() override {
        SetAppRemoteAdminAllowed(false);
        DisposeTDTable();
        SetTDTableClassIDMap(nullptr, nullptr);
        GetObjMgrServices() = m_om;
        GetTDServices() = m_td;
        VisTest::TearDown();
    }
    AppRefCore* App() { return &m_chain->context->App(); }

    // Every selector of both classes: which refusals a caller gets.
    void ExpectRefusals(PropMethOptions const& options, bool adminRefused, bool allRefused) {
        auto const admin = [](std::span<int32_t const> list, int32_t s) {
            return std::find(list.begin(), list.end(), s) != list.end();
        };
        for (int32_t s = 0; s < kAppPropCount; ++s) {
            bool const refused = allRefused || (adminRefused && admin(AppRemoteAdminProperties(), s));
            EXPECT_EQ(AppPropRemoteCheck(App(), s, options), refused ? 1032 : 0) << s;
        }
        for (int32_t s = kAppMethBase; s < kAppMethBase + kAppMethCount; ++s) {
            bool const refused = allRefused || (adminRefused && admin(AppRemoteAdminMethods(), s));
            EXPECT_EQ(AppMethRemoteCheck(App(), s, options), refused ? 1032 : 0) << s;
        }
    }

    ObjMgrServices const m_om = GetObjMgrServices();
    TDServices const m_td = GetTDServices();
    EngineTDServices m_services;
};

TEST_F(AppRemoteAccessTest, DefaultRefusesTheAdministrationSelectorsToRemoteCallers) {
    ApplyAppRemoteAdminSetting();
    ExpectRefusals(PropMethOptions(0), true, false);
    ExpectRefusals(PropMethOptions(PropMethOptions::kLocalCaller), false, false);
}

TEST_F(AppRemoteAccessTest, TheSettingAdmitsThemAtStartUp) {
    TestConfig config;
    config.SetBoolean("server.app.remoteAdminAllowed", true);
    ApplyAppRemoteAdminSetting();
    ExpectRefusals(PropMethOptions(0), false, false);
    config.SetBoolean("server.app.remoteAdminAllowed", false);
    ApplyAppRemoteAdminSetting();
    ExpectRefusals(PropMethOptions(0), true, false);
}

TEST_F(AppRemoteAccessTest, TheContextSwitchRefusesEveryRemoteCall) {
    m_chain->context->Config().appPropertiesEnabled = 0;
    ExpectRefusals(PropMethOptions(0), true, true);
    ExpectRefusals(PropMethOptions(PropMethOptions::kLocalCaller), false, false);
}

}  // namespace ZB_FILE_LOCAL
