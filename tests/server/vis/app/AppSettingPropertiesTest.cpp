// The application properties that are one Boolean engine setting each:
// what a set stores, what a get reads back, and the configuration keys the
// POST switch and the base-layer setting write.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "linker/base/LoadState.h"
#include "manager/config/CfgToken.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/report/MGConfigSettings.h"
#include "platform/HostRootSandbox.h"
#include "server/vis/VisTestSupport.h"
#include "server/vis/app/AppProperties.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

// Token n names the key "token<n>".
int32_t TokenKey(int32_t token, PStr key) {
    key[0] = static_cast<unsigned char>(std::snprintf(reinterpret_cast<char*>(key + 1), 255, "token%d", token));
    return 0;
}

// The stored Boolean, -1 when the key is absent.
int32_t Stored(char const* key) {
    unsigned char p[256];
    p[0] = static_cast<unsigned char>(std::strlen(key));
    std::memcpy(p + 1, key, p[0]);
    int32_t on = -1;
    return CfgGetDefault(kCfgBoolean, p, &on) == mgNoErr ? on : -1;
}

class AppSettingPropertiesTest : public VisTest {
protected:
    void SetUp() override {
        VisTest::SetUp();
        SetCfgTokenKeyProc(TokenKey);
        m_settings = gZBConfigSettings;
        m_mgWord = gMGConfigSettings[40];
        m_unattended = gUnattended;
    }
    void TearDown() override {
        gUnattended = m_unattended;
        gMGConfigSettings[40] = m_mgWord;
        gZBConfigSettings.token255 = m_settings.token255;
        gZBConfigSettings.token352 = m_settings.token352;
        gZBConfigSettings.token358 = m_settings.token358;
        gZBConfigSettings.showStartupDialog = m_settings.showStartupDialog;
        SetCfgTokenKeyProc(nullptr);
        VisTest::TearDown();
    }
    AppRefCore* App() { return &m_chain->context->App(); }
    MgErr Set(uint32_t sel, uint8_t value) { return AppSetAttribute(App(), sel, &value, nullptr); }
    uint8_t Get(uint32_t sel) {
        uint8_t b = 0xEE;
        EXPECT_EQ(AppGetAttribute(App(), sel, &b, nullptr), mgNoErr);
        return b;
    }

    HostRootSandbox m_root;
    TestConfig m_config;

private:
    zbConfigRec m_settings;
    int32_t m_mgWord = 0;
    int32_t m_unattended = 0;
};

TEST_F(AppSettingPropertiesTest, EachSettingStoresWhatItsRowSays) {
    struct Row {
        uint32_t selector;
        int32_t* word;
        int32_t storedForSeven;  // a set with the byte 7
    };
    const Row rows[] = {
        {63, &gZBConfigSettings.token255, 1},
        {77, &gUnattended, 1},
        {82, &gZBConfigSettings.showStartupDialog, 1},
        {83, &gZBConfigSettings.token352, 7},  // the byte as given
        {96, nullptr, 1},
        {98, &gZBConfigSettings.token358, 1},
        {107, &gMGConfigSettings[40], 1},
    };
    for (Row const& r : rows) {
        SCOPED_TRACE(r.selector);
        ASSERT_EQ(Set(r.selector, 0), mgNoErr);
        EXPECT_EQ(Get(r.selector), 0);
        ASSERT_EQ(Set(r.selector, 7), mgNoErr);
        EXPECT_EQ(Get(r.selector), 1);
        if (r.word) {
            EXPECT_EQ(*r.word, r.storedForSeven);
        }
        ASSERT_EQ(Set(r.selector, 1), mgNoErr);
        EXPECT_EQ(Get(r.selector), 1);
    }
}

TEST_F(AppSettingPropertiesTest, DefaultsOfTheSettingsWithoutKeys) {
    EXPECT_EQ(gZBConfigDefaults.token255, 1);  // 63: true when the key is absent
    EXPECT_EQ(gZBConfigDefaults.token352, 1);  // 83
    EXPECT_EQ(gZBConfigDefaults.showStartupDialog, 0);  // 82
    EXPECT_EQ(gZBConfigDefaults.token358, 0);  // 98
}

TEST_F(AppSettingPropertiesTest, ThePostSwitchIsAlwaysWritten) {
    ASSERT_EQ(Stored("token358"), -1);
    ASSERT_EQ(Set(98, 5), mgNoErr);
    EXPECT_EQ(Stored("token358"), 1);
    ASSERT_EQ(Set(98, 0), mgNoErr);
    EXPECT_EQ(Stored("token358"), 0);
}

TEST_F(AppSettingPropertiesTest, TheBaseSettingLeavesTheConfigurationAtItsDefault) {
    int32_t const def = gMGConfigDefaults[40];
    ASSERT_EQ(Set(107, def ? 0 : 1), mgNoErr);
    EXPECT_EQ(Stored("token348"), def ? 0 : 1);
    ASSERT_EQ(Set(107, def ? 1 : 0), mgNoErr);
    EXPECT_EQ(Stored("token348"), -1);
}

}  // namespace ZB_FILE_LOCAL
