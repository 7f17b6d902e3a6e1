// The code-generation settings: their defaults, the cache alignment from
// the configuration, the engine's own processor, and the spare records.
#include "diagram/nodes/CodeGenSettings.h"

#include <gtest/gtest.h>

#include "manager/memory/MemoryManager.h"
#include "manager/report/FourCharCode.h"
#include "support/MemoryTestSupport.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

class CodeGenSettingsTest : public MemoryTest {
protected:
    // InitCompile(0) is the shutdown call. It runs before the base teardown, so a test may leave
    // the settings started and spare records in place.
    void TearDown() override {
        InitCompile(0);
        MemoryTest::TearDown();
    }
};

TEST_F(CodeGenSettingsTest, StartUpSetsTheDefaultsAndThisEnginesProcessor) {
    TestConfig config;
    struct Case {
        bool set;
        int32_t setting;
        int32_t cacheAlign;
    };
    // The case without a setting has to come first, because values put in the configuration stay
    // for the later passes. A configured 0 is kept as 0 and does not fall back to the default of
    // 8.
    for (Case c : {Case{false, 0, 8}, Case{true, 64, 64}, Case{true, 0, 0}}) {
        SCOPED_TRACE(c.setting);
        if (c.set)
            config.SetLong("POWE_CacheAlign", c.setting);
        // No shutdown happens between passes, so later ones start up over an existing record; the
        // 99 shows that its old contents are reset.
        if (gCompile)
            gCompile->setting = 99;  // cleared again
        ASSERT_EQ(InitCompile(1), mgNoErr);
        ASSERT_NE(gCompile, nullptr);
        EXPECT_EQ(gCompile->alignment, 8);
        EXPECT_EQ(gCompile->cacheAlign, c.cacheAlign);
        EXPECT_EQ(gCompile->setting, 0);
        EXPECT_EQ(gCompile->targetProcessor, kZBProcessorCode);
        EXPECT_NE(gCompile->targetProcessor, FourCharCode("POWE"));
    }
}

TEST_F(CodeGenSettingsTest, ShutdownFreesTheSpareRecordsAndStartUpClearsThem) {
    CodeGenSettings stray{};
    // This record is on the stack and cannot be freed: start-up must just clear the slot, while
    // shutdown frees what the slots hold.
    gGCGCache[0] = &stray;
    ASSERT_EQ(InitCompile(1), mgNoErr);
    EXPECT_EQ(gGCGCache[0], nullptr);
    // Slots 1 and 3 are filled and 0 and 2 left null, so shutdown has to pass over gaps.
    gGCGCache[1] = reinterpret_cast<CodeGenSettings*>(DSNewPClr(sizeof(CodeGenSettings)));
    gGCGCache[3] = reinterpret_cast<CodeGenSettings*>(DSNewPClr(sizeof(CodeGenSettings)));
    ASSERT_EQ(InitCompile(0), mgNoErr);
    for (CodeGenSettings* spare : gGCGCache)
        EXPECT_EQ(spare, nullptr);
}

TEST_F(CodeGenSettingsTest, TheLayoutAndTheDebuggerReadTheirSettingsFromTheRecord) {
    ASSERT_EQ(InitCompile(1), mgNoErr);
    EXPECT_EQ(GetCodeGenAlignMode(0), 0);
    // 8 is the default alignment, and changing that field to -1 below changes this answer: both
    // functions read the current record, not a copy taken at start-up.
    EXPECT_EQ(CodeGenReentrantDebugSetting(), 8) << "reentrant VIs stay undebuggable";
    gCompile->setting = 1;
    gCompile->alignment = -1;
    EXPECT_EQ(GetCodeGenAlignMode(0), 1);
    EXPECT_EQ(CodeGenReentrantDebugSetting(), -1);
    ASSERT_EQ(InitCompile(1), mgNoErr);
    EXPECT_EQ(GetCodeGenAlignMode(0), 0);
}

}  // namespace ZB_FILE_LOCAL
