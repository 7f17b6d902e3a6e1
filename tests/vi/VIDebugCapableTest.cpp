// Whether a VI can be debugged: the state bit, and for a reentrant VI the
// reentrant-debugging setting of the code-generation settings.
#include <gtest/gtest.h>

#include <memory>

#include "support/ZoneTest.h"
#include "vi/VIDebugCapable.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

unsigned char const kName[] = "\x04" "d.vi";
int16_t g_setting = 8;

class VIDebugCapableTest : public ZoneTest {
protected:
    void TearDown() override {
        gReentrantDebugSetting.store(nullptr);
        ZoneTest::TearDown();
    }
};

TEST_F(VIDebugCapableTest, StateBitAndReentrancy) {
    struct Case {
        uint32_t viFlags;
        uint32_t instrState;
        bool hook;
        int16_t setting;
        bool capable;
    };
    Case const cases[] = {
        {0, 0x200, false, 0, true},
        {0, 0x1FF, false, 0, false},
        {0x20000, 0x200, false, 0, true},
        // Reentrant (either bit of 0x1000020), no target: only a negative setting.
        {0x20, 0x200, false, 0, false},
        {0x20, 0x200, true, 8, false},
        {0x20, 0x200, true, 0, false},
        {0x20, 0x200, true, -1, true},
        {0x1000000, 0x200, true, -1, true},
        {0x1000000, 0x200, true, 1, false},
        {0x20, 0, true, -1, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.viFlags << " " << c.instrState << " " << c.setting);
        g_setting = c.setting;
        gReentrantDebugSetting.store(c.hook ? +[]() { return g_setting; } : nullptr);
        std::unique_ptr<VirtualInstrument> vi(
            NewVIOfType(VirtualInstrument::kStandardVI, LinkIdentity(kName, nullptr, nullptr, 1)));
        vi->SetVIFlags(c.viFlags);
        vi->SetVIInstrState(c.instrState);
        EXPECT_EQ(VIIsDebugCapable(vi.get()), c.capable);
    }
    EXPECT_FALSE(VIIsDebugCapable(nullptr));
}

}  // namespace ZB_FILE_LOCAL
