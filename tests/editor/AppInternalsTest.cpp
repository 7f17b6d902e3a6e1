// The shell's own start-up records: the debug-report flags and the
// application internals.
#include <gtest/gtest.h>

#include "editor/AppInternals.h"
#include "editor/base/AppState.h"
#include "exec/sched/ExecSystemTables.h"
#include "manager/diag/ReportHandler.h"
#include "manager/report/MGConfigSettings.h"
#include "support/ProcessZone.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

TEST(AppInternalsTest, DebugPreferencesReadOverTheirDefaults) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    DbgInfoSettings& s = gDbgInfoSettings;
    // The settings are global to the process, so they are saved here and put back by index at the
    // end. The checks in between do not stop the test when they fail, so the restore is still
    // reached.
    int32_t const saved[4] = {s.m_dialogsOn, s.m_repeatDialogs, s.m_logWarnings, s.m_logDPrintfs};
    {
        TestConfig config;
        // Each flag starts at the opposite of its default, so every default checked below must
        // have been written by the read.
        s.m_dialogsOn = s.m_repeatDialogs = s.m_logDPrintfs = 1;
        s.m_logWarnings = 0;
        ReadDebugPreferences();
        EXPECT_EQ(s.m_dialogsOn, 0);
        EXPECT_EQ(s.m_repeatDialogs, 0);
        EXPECT_EQ(s.m_logWarnings, 1);
        EXPECT_EQ(s.m_logDPrintfs, 0);
        // Each key now gets the opposite of its default, which makes the second read change all
        // four flags.
        config.SetBoolean("DWarnDialog", true);
        config.SetBoolean("DWarnLogging", false);
        config.SetBoolean("DPrintfLogging", true);
        config.SetBoolean("DWarnDialogMultiples", true);
        ReadDebugPreferences();
        EXPECT_EQ(s.m_dialogsOn, 1);
        EXPECT_EQ(s.m_repeatDialogs, 1);
        EXPECT_EQ(s.m_logWarnings, 0);
        EXPECT_EQ(s.m_logDPrintfs, 1);
    }
    s.m_dialogsOn = saved[0];
    s.m_repeatDialogs = saved[1];
    s.m_logWarnings = saved[2];
    s.m_logDPrintfs = saved[3];
}

TEST(AppInternalsTest, TheInternalsRecordPointsAtTheStateAndCarriesTheVersion) {
    // This is the live table, not a copy. Entries 3 and 5 and the two state fields get non-zero
    // values first, so the zeros expected later must come from InitAppInternals.
    intptr_t* const internals = GetExecSystemTables().internals;
    internals[3] = 7;
    internals[5] = 2;
    gState.word1 = 3;
    gState.backgroundImportant = 1;
    InitAppInternals();
    EXPECT_EQ(internals[2], reinterpret_cast<intptr_t>(&gState));
    EXPECT_EQ(internals[3], 0);
    // The version in the record is the same number as gPreviousVersion.
    EXPECT_EQ(internals[4], 0x08208002);
    EXPECT_EQ(internals[5], 0);
    EXPECT_EQ(gPreviousVersion, 0x08208002u);
    EXPECT_EQ(gState.word1, 0);
    EXPECT_EQ(gState.backgroundImportant, 0);
    EXPECT_EQ(LoadStartupLibraries(), mgNoErr);
}

// The state record keeps its own copy of the base layer's first setting:
// changing either afterwards leaves the other as it was.
TEST(AppInternalsTest, TheStateRecordCopiesTheFirstBaseSetting) {
    int32_t const savedSetting = gMGConfigSettings[0];
    AppState const savedState = gState;
    gMGConfigSettings[0] = 0x5A3C;
    // A value that differs from 0x5A3C, so the copy made by InitAppInternals can be seen.
    gState.baseSetting = -1;
    InitAppInternals();
    EXPECT_EQ(gState.baseSetting, 0x5A3C);
    gMGConfigSettings[0] = 17;
    EXPECT_EQ(gState.baseSetting, 0x5A3C);
    gState.baseSetting = 99;
    EXPECT_EQ(gMGConfigSettings[0], 17);
    // A second call copies again: the 99 written above gives way to the current setting, 17.
    InitAppInternals();
    EXPECT_EQ(gState.baseSetting, 17);
    gMGConfigSettings[0] = savedSetting;
    gState = savedState;
}

}  // namespace ZB_FILE_LOCAL
