// The host-target start-up step: the target's settings first, then the
// remote reference mapping unless "FPClientAllowed" is off.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/remote/hostservices/RTTargetStartup.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

// The hooks are replaced by recorders, and the real ones are put back after each test. The
// recorders capture nothing and write to static members instead; these outlive a test and are
// therefore reset in SetUp.
class RTTargetStartupTest : public testing::Test {
protected:
    void SetUp() override {
        m_saved = GetRTTargetStartupHooks();
        s_calls.clear();
        s_mappingMade = true;
        RTTargetStartupHooks& h = GetRTTargetStartupHooks();
        h.applyTargetPathDefaults = [] { s_calls.push_back("paths"); };
        h.loadAppSettingsFile = [] { s_calls.push_back("settings"); };
        h.ensureObjRefMapping = [](int capacity) {
            // The capacity becomes part of the recorded text, so one comparison of the list checks
            // the order of the calls and the number.
            s_calls.push_back("mapping " + std::to_string(capacity));
            return s_mappingMade;
        };
    }
    void TearDown() override { GetRTTargetStartupHooks() = m_saved; }

    TestConfig m_config;
    static inline std::vector<std::string> s_calls;
    static inline bool s_mappingMade = true;

private:
    RTTargetStartupHooks m_saved;
};

TEST_F(RTTargetStartupTest, SettingsComeFirstThenTheMappingOfCapacity32) {
    EXPECT_EQ(RTTargetStartup(), mgNoErr);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"paths", "settings", "mapping 32"}));
}

TEST_F(RTTargetStartupTest, AMappingThatCannotBeMadeFailsTheStep) {
    s_mappingMade = false;
    EXPECT_EQ(RTTargetStartup(), mFullErr);
}

TEST_F(RTTargetStartupTest, WithoutFPClientsNoMappingIsMade) {
    m_config.SetBoolean("FPClientAllowed", false);
    // Making a mapping would now fail the step, so its success already shows that the hook was not
    // asked.
    s_mappingMade = false;
    EXPECT_EQ(RTTargetStartup(), mgNoErr);
    EXPECT_EQ(s_calls, (std::vector<std::string>{"paths", "settings"}));
}

}  // namespace ZB_FILE_LOCAL
