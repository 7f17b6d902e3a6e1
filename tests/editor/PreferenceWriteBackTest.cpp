// The write-back of a changed Boolean preference at shutdown: only what
// differs from the configuration is touched, and a value equal to its
// compiled default leaves the configuration.
#include <gtest/gtest.h>

#include <cstring>

#include "editor/PreferenceWriteBack.h"
#include "manager/config/CfgToken.h"
#include "platform/HostRootSandbox.h"
#include "support/ProcessZone.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

// A Pascal string: octal 021 is 17, the length of showStartupDialog. The escape takes at most
// three digits, so the s after it is not absorbed.
constexpr unsigned char kKey[] = "\021showStartupDialog";

// A non-zero answer means that the token has no key, and key is then left untouched. On success
// the length byte, the 17 characters and the literal's terminator are copied, 19 bytes that the
// caller's buffer must hold.
int32_t TokenKey(int32_t token, PStr key) {
    if (token != kShowStartupDialogToken)
        return 1;
    std::memcpy(key, kKey, sizeof kKey);
    return 0;
}

class PreferenceWriteBackTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        SetCfgTokenKeyProc(TokenKey);
    }
    void TearDown() override { SetCfgTokenKeyProc(nullptr); }

    // The stored value, -1 when the key is absent.
    static int32_t Stored() {
        int32_t on = -1;
        return CfgGetDefault(kCfgBoolean, kKey, &on) == mgNoErr ? on : -1;
    }

    // A fixture member, so it outlives the TestConfig made inside each test and can read the
    // preference file while that exists.
    HostRootSandbox m_root;
};

TEST_F(PreferenceWriteBackTest, OnlyAChangeIsWrittenAndADefaultIsRemoved) {
    struct Case {
        char const* what;
        int32_t stored;  // -1: absent
        int32_t current;
        int32_t def;
        // Uses -1 for absent, as stored does. With stored 1, current 0 and default 0 the key is
        // removed and this is -1; with stored 0 and the same two values nothing has changed, so
        // the 0 stays even though it is the default.
        int32_t after;
    };
    for (Case const& c : {
             Case{"stored equals current", 1, 1, 0, 1},
             Case{"stored equals current, also the default", 0, 0, 0, 0},
             Case{"absent, current differs from the default", -1, 1, 0, 1},
             Case{"stored differs, current differs from the default", 0, 1, 0, 1},
             Case{"current equals the default, stored differently", 1, 0, 0, -1},
             Case{"absent, current equals the default", -1, 1, 1, -1},
         }) {
        SCOPED_TRACE(c.what);
        {
            TestConfig config;
            // Every row starts without the key, whatever was there before; a stored value of -1
            // then simply means that nothing is written.
            CfgRemove(kCfgBoolean, kKey);
            if (c.stored >= 0) {
                ASSERT_EQ(CfgWrite(kCfgBoolean, kKey, &c.stored), mgNoErr);
            }
            // Taken after the row's own value is written, so a difference can only come from the
            // write-back.
            std::string const before = m_root.Read(TestConfig::kPrefFile);
            WriteBackBoolPreference(kShowStartupDialogToken, c.current, c.def);
            EXPECT_EQ(Stored(), c.after);
            // Holds for the two rows whose stored value equals the current one and for the last
            // row, where an absent key already stands for the default.
            if (c.stored == c.current || (c.stored < 0 && c.current == c.def)) {
                EXPECT_EQ(m_root.Read(TestConfig::kPrefFile), before) << "nothing is written";
            }
            CfgRemove(kCfgBoolean, kKey);
        }
    }
}

// Without the resource file's list no token names a key.
TEST_F(PreferenceWriteBackTest, ATokenWithoutAKeyWritesNothing) {
    TestConfig config;
    // Removes the lookup that SetUp installed. The values 1 and 0 differ, so the missing key is
    // what prevents a write.
    SetCfgTokenKeyProc(nullptr);
    std::string const before = m_root.Read(TestConfig::kPrefFile);
    EXPECT_EQ(WriteBackBoolPreference(kRestoreWindowsToken, 1, 0), kCfgNoValueErr);
    EXPECT_EQ(m_root.Read(TestConfig::kPrefFile), before);
}

}  // namespace ZB_FILE_LOCAL
