// The preallocation answer of a VI from the engine's settings, and its flag.
#include "vi/VIPreallocate.h"

#include <gtest/gtest.h>

#include "manager/config/ZBConfigSettings.h"
#include "support/VITestSupport.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// The literal is split after the length byte because "a" is a hexadecimal digit: joined up,
// "\x03a.vi" would read as the single character 0x3A followed by ".vi".
unsigned char const kName[] = "\x03" "a.vi";

class VIPreallocateTest : public testing::Test {
protected:
    // The settings are global, so they are put back here and no test's values reach the next one.
    ~VIPreallocateTest() override { gZBConfigSettings = zbConfigRec(); }
    std::unique_ptr<VirtualInstrument> m_viOwned = NewTestVI(kName);
    VirtualInstrument& m_vi = *m_viOwned;
};

TEST_F(VIPreallocateTest, SettingsDecideBeforeTheTarget) {
    // A zero in preallocate decides alone, so {0, 1} is false; {-1, 7} shows that the values need
    // not be 1.
    struct Case {
        int32_t preallocate;
        int32_t override;
        bool enabled;
    } const cases[] = {
        {0, 0, false},
        {0, 1, false},
        {1, 1, true},
        {-1, 7, true},
        {1, 0, false},  // no context, so no target to say yes
    };
    for (Case const& c : cases) {
        gZBConfigSettings.preallocate = c.preallocate;
        gZBConfigSettings.preallocateOverride = c.override;
        EXPECT_EQ(VIPreallocateEnabled(&m_vi), c.enabled) << c.preallocate << " " << c.override;
    }
    gZBConfigSettings.preallocateOverride = 0;
    EXPECT_FALSE(VIPreallocateEnabled(nullptr));
}

TEST_F(VIPreallocateTest, FlagIsBit26OfTheFirstFlagWord) {
    EXPECT_FALSE(VIPreallocateFlag(&m_vi));
    m_vi.SetVIFlags(0x04000000);
    EXPECT_TRUE(VIPreallocateFlag(&m_vi));
    // Sets all bits except 26; the false answer also shows that SetVIFlags replaces the word
    // instead of adding to it.
    m_vi.SetVIFlags(~0x04000000u);
    EXPECT_FALSE(VIPreallocateFlag(&m_vi));
    m_vi.SetVIFlags2(0x04000000);
    EXPECT_FALSE(VIPreallocateFlag(&m_vi)) << "another flag word";
    EXPECT_FALSE(VIPreallocateFlag(nullptr));
}

}  // namespace ZB_FILE_LOCAL
