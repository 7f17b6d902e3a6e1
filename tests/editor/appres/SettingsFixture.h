// A sandbox for tests of the settings read at start-up: a host root, an
// application at "/c/ql-rt/zbrt", keys named "token<n>", keys set in
// memory, captured reports, and the settings records reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "editor/appres/AppPreferences.h"
#include "manager/config/CfgToken.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/diag/ReportHandler.h"
#include "manager/report/MGConfigSettings.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/FakeAppInterface.h"
#include "support/ProcessZone.h"
#include "support/TestConfig.h"

class SettingsFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureProcessZone(), mgNoErr);
        SetCfgTokenKeyProc(NumberedKeys);
        m_app.appFileName = "/c/ql-rt/zbrt";
        m_app.runTime = true;
        std::memcpy(m_savedMG, gMGConfigSettings, sizeof m_savedMG);
        m_savedDebugKeys = gDebugKeys.load();
        ResetConfigSettings();
    }
    void TearDown() override {
        SetCfgTokenKeyProc(nullptr);
        DisposeSettingsLists();
        DisposeAllSettingsPaths();
        gZBConfigSettings = zbConfigRec();
        gZBConfigDefaults = zbConfigRec();
        std::memcpy(gMGConfigSettings, m_savedMG, sizeof m_savedMG);
        gDebugKeys.store(m_savedDebugKeys);
        gVisaSelectionIndex = 1;
        gHonorOffScreenSettings = 1;
        gStrongLeakWarning = 1;
        gFoundVIPathIndex = -1;
        gFoundVIStar = 0;
    }

    static int32_t NumberedKeys(int32_t, PStr) { return 1; }

    int32_t m_savedMG[kMGConfigSettingsCount] = {};
    int32_t m_savedDebugKeys = 0;
    HostRootSandbox m_root;
    FakeAppInterface m_app;
    ScopedMGApp m_scopedApp{&m_app};
    TestConfig m_config;
    CapturedReports m_reports;
};
