// The front-panel protocol's globals: the settings read from the
// configuration with their defaults and replacement rules, the count of
// initialised instances, and the connections' settings that follow gFP.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "editor/StartupStepHooks.h"
#include "editor/base/MainEventServices.h"
#include "exec/code/ResetList.h"
#include "linker/vihooks/VILifeHooks.h"
#include "manager/config/CfgToken.h"
#include "platform/HostRootSandbox.h"
#include "server/panel/FPObjRefMappings.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/panel/RZBVIImageList.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/connection/FPConnectionIO.h"
#include "server/remote/download/RTDownload.h"
#include "server/remote/frontpanel/connection/FPProtocolGlobals.h"
#include "server/remote/frontpanel/FrontPanelServices.h"
#include "server/remote/frontpanel/panelops/FPPResetAsyncRefs.h"
#include "server/vis/app/AppProperties.h"
#include "server/vis/app/AppServerHooks.h"
#include "support/HookSlotsRestored.h"
#include "support/SavedTables.h"
#include "support/VITestSupport.h"
#include "support/ProcessZone.h"
#include "support/TestConfig.h"

namespace ZB_FILE_LOCAL {

// Answers 1 for any token and writes nothing to the string. SetUp installs it, and the tests then
// write their settings under the names that Key builds.
int32_t NumberedTokens(int32_t, PStr) {
    return 1;
}

// The configuration key for a token number: 278 becomes "token278".
std::string Key(int32_t token) {
    return "token" + std::to_string(token);
}

// Each test has its own FPProtocolGlobals, but Init also writes to the settings shared by the
// connections of the whole process, so the fixture saves those and puts them back.
class FPProtocolGlobalsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(EnsureStartUpThread(), mgNoErr);
        SetCfgTokenKeyProc(NumberedTokens);
        // This is a copy, taken before a test can call Init.
        m_settings = GetFPSettings();
    }
    void TearDown() override {
        // Does nothing if the test never called Init. It comes before the restore, so the saved
        // settings are the last thing written.
        m_globals.UnInit();
        GetFPSettings() = m_settings;
        SetCfgTokenKeyProc(nullptr);
    }

    HostRootSandbox m_root;
    // Declared before m_globals, so the configuration is built before it and destroyed after it.
    TestConfig m_config;
    FPSettings m_settings;
    FPProtocolGlobals m_globals;
};

TEST_F(FPProtocolGlobalsTest, WithoutConfigurationTheDefaultsHold) {
    // Nothing has been set in m_config, so each value below is the one Init falls back to.
    ASSERT_EQ(m_globals.Init(), mgNoErr);
    EXPECT_EQ(m_globals.timeoutSecs, 60);
    EXPECT_EQ(m_globals.queueLimit, 500);
    EXPECT_EQ(m_globals.netLoadBucketSecs, 1);
    EXPECT_EQ(m_globals.netLoadSecs, 20);
    EXPECT_EQ(m_globals.inactivityOn, 1);
    EXPECT_EQ(m_globals.pingMs, 20000);
    EXPECT_EQ(m_globals.closeMs, 120000);
    EXPECT_EQ(m_globals.controlTimeLimit, 300u);
    EXPECT_EQ(m_globals.shuttingDown.load(), 0);
    EXPECT_EQ(m_globals.imageList, nullptr);  // made with the first image
    EXPECT_TRUE(m_globals.initialised);
    // The first call creates the list, which is why the field had to be checked for null before
    // this line.
    EXPECT_NE(m_globals.ImageList(), nullptr);
}

// One configured value and what the globals should hold after Init; the two differ where a
// replacement rule applies.
struct TokenCase {
    int32_t token;
    int32_t configured;
    int32_t expected;
};

// Reads back the field that a token configures. Token 278 has no case of its own and reaches the
// default branch, which reads the control time limit; the cast is there because that field is
// unsigned.
int32_t Setting(FPProtocolGlobals const& g, int32_t token) {
    switch (token) {
    case kFPTimeoutToken: return g.timeoutSecs;
    case kFPQueueLimitToken: return g.queueLimit;
    case kFPNetLoadBucketToken: return g.netLoadBucketSecs;
    case kFPNetLoadSecsToken: return g.netLoadSecs;
    case kFPPingToken: return g.pingMs;
    case kFPCloseToken: return g.closeMs;
    default: return static_cast<int32_t>(g.controlTimeLimit);
    }
}

TEST_F(FPProtocolGlobalsTest, ConfiguredValuesAndTheirReplacementRules) {
    // Zero is replaced by the default for the timeout, queue limit and both net load values, but
    // kept for ping, close and token 278. The -4 row shows that the bucket's rule covers negative
    // values too: it becomes 1.
    TokenCase const cases[] = {
        {kFPTimeoutToken, 7, 7},           {kFPTimeoutToken, 0, 60},
        {kFPQueueLimitToken, 9, 9},        {kFPQueueLimitToken, 0, 500},
        {kFPNetLoadBucketToken, 3, 3},     {kFPNetLoadBucketToken, 0, 1},
        {kFPNetLoadBucketToken, -4, 1},    {kFPNetLoadSecsToken, 5, 5},
        {kFPNetLoadSecsToken, 0, 20},      {kFPPingToken, 250, 250},
        {kFPPingToken, 0, 0},              {kFPCloseToken, 900, 900},
        {kFPCloseToken, 0, 0},             {278, 45, 45},
        {278, 0, 0},
    };
    for (TokenCase const& c : cases) {
        // A new configuration and a new instance for each row, so that a key set for one row
        // cannot affect the next.
        TestConfig config;
        config.SetLong(Key(c.token), c.configured);
        FPProtocolGlobals g;
        ASSERT_EQ(g.Init(), mgNoErr);
        EXPECT_EQ(Setting(g, c.token), c.expected) << "token " << c.token << " set to " << c.configured;
        // Ends this row's share of the instance count, which other tests compare before and after.
        g.UnInit();
    }
}

TEST_F(FPProtocolGlobalsTest, SupervisionSetOffStaysOff) {
    // Supervision is on by default, so only an explicit false can show that the key is read. Both
    // the globals and the connections' settings must follow it.
    m_config.SetBoolean(Key(kFPSupervisionToken), false);
    ASSERT_EQ(m_globals.Init(), mgNoErr);
    EXPECT_EQ(m_globals.inactivityOn, 0);
    EXPECT_EQ(GetFPSettings().inactivityOn, 0);
}

TEST_F(FPProtocolGlobalsTest, TheConnectionsSettingsFollowTheGlobals) {
    // The timeout is configured in seconds but the connections use milliseconds, so 3 must arrive
    // as 3000. The ping time is in milliseconds already and stays 700.
    m_config.SetLong(Key(kFPTimeoutToken), 3);
    m_config.SetLong(Key(kFPQueueLimitToken), 40);
    m_config.SetLong(Key(kFPPingToken), 700);
    m_config.SetLong(Key(kFPCloseToken), -5);
    // This is the fixture's own instance and not gFP, yet its Init fills the shared settings as
    // well.
    ASSERT_EQ(m_globals.Init(), mgNoErr);
    FPSettings const& s = GetFPSettings();
    EXPECT_EQ(s.stallTimeoutMs, 3000);
    EXPECT_EQ(s.queueLimit, 40);
    EXPECT_EQ(s.inactivityOn, 1);
    EXPECT_EQ(s.pingMs, 700);
    EXPECT_EQ(s.closeMs, 0);  // a negative time is never a huge unsigned one
}

TEST_F(FPProtocolGlobalsTest, TheEndOfTheProtocolDeletesTheProcesssObjectReferenceMapping) {
    ASSERT_EQ(m_globals.Init(), mgNoErr);
    // Adding an entry creates the process mapping if there is none. The check after it makes sure
    // that the null seen later is the work of UnInit.
    ASSERT_EQ(FPAddToProcess(ZBObjReferenceInfo{0x51, 0, nullptr, {1, 2, 3}, 0, 0}), mgNoErr);
    ASSERT_NE(FPProcessMapping(), nullptr);
    m_globals.UnInit();
    EXPECT_EQ(FPProcessMapping(), nullptr);
}

TEST_F(FPProtocolGlobalsTest, TwoInstancesCountAndTheSecondUnInitEndsTheCount) {
    // Counts are compared with the starting value, because gFP or another instance may already be
    // initialised in this process.
    int32_t const before = ProtocolGlobals::InitRefCount();
    FPProtocolGlobals other;
    ASSERT_EQ(m_globals.Init(), mgNoErr);
    ASSERT_EQ(other.Init(), mgNoErr);
    EXPECT_EQ(ProtocolGlobals::InitRefCount(), before + 2);
    // Each instance creates its own image list; only the count is shared.
    EXPECT_NE(m_globals.ImageList(), other.ImageList());
    other.UnInit();
    // The first UnInit lowers the count by one and clears only its own instance; m_globals is
    // still counted until its own call below.
    EXPECT_EQ(ProtocolGlobals::InitRefCount(), before + 1);
    EXPECT_EQ(other.imageList, nullptr);
    EXPECT_FALSE(other.initialised);
    other.UnInit();  // not initialised: nothing
    EXPECT_EQ(ProtocolGlobals::InitRefCount(), before + 1);
    m_globals.UnInit();
    EXPECT_EQ(ProtocolGlobals::InitRefCount(), before);
}

TEST_F(FPProtocolGlobalsTest, SecondInitOfOneInstanceCountsOnce) {
    int32_t const before = ProtocolGlobals::InitRefCount();
    ASSERT_EQ(m_globals.Init(), mgNoErr);
    // The list is created between the two calls, so a second Init that started over would show up
    // as a changed pointer.
    RZBVIImageList* const list = m_globals.ImageList();
    ASSERT_EQ(m_globals.Init(), mgNoErr);
    EXPECT_EQ(m_globals.ImageList(), list);
    // The count rises by one although Init ran twice, so the single UnInit in TearDown balances
    // it.
    EXPECT_EQ(ProtocolGlobals::InitRefCount(), before + 1);
}

// The install step's hooks, with gFP put back as the test found it.
class FPProtocolInstallTest : public FPProtocolGlobalsTest {
protected:
    void TearDown() override {
        // gFP is shared by the whole process: it is ended only if this test was the one to
        // initialise it. Ending it otherwise would take it away from whoever did.
        if (!m_wasInitialised)
            gFP.UnInit();
        FPProtocolGlobalsTest::TearDown();
    }

    // Set when the fixture is constructed, before SetUp and the test body, so it holds the state
    // the test found.
    bool const m_wasInitialised = gFP.initialised;
    // This and the saved tables do their restoring when the fixture is destroyed, which is after
    // TearDown.
    HookSlotsRestored const m_hooks;
    saved_tables::SavedTables<GetMainEventServices, GetStartupStepHooks> const m_tables;
};

TEST_F(FPProtocolInstallTest, StartUpStepInitialisesGFPAndQuitHooksCloseTheConnections) {
    InstallFrontPanelServices();
    ASSERT_NE(GetStartupStepHooks().initFPProtocolGlobals, nullptr);
    // Runs the start-up step through the hook and not gFP.Init directly, so that the installed
    // function is what gets tested.
    ASSERT_EQ(GetStartupStepHooks().initFPProtocolGlobals(), mgNoErr);
    EXPECT_TRUE(gFP.initialised);
    // The clean-up hooks are only compared by address. Calling them would really close
    // connections.
    EXPECT_EQ(GetMainEventServices().cleanUPFPPConnections, &FPPCleanUpConnections);
    EXPECT_EQ(GetVILifeHooks().cleanUpFPPConnections.load(), &FPPCleanUpConnections);
    EXPECT_EQ(gResetFlushRemotePanels.load(), &FPPFlushForReset);
}

TEST_F(FPProtocolInstallTest, DownloadedImageIsKeptAsACopyInTheGlobalsList) {
    InstallFrontPanelServices();
    // Harmless if gFP is already initialised, since a second Init keeps the list and the count.
    ASSERT_EQ(gFP.Init(), mgNoErr);
    auto vi = NewTestVI(reinterpret_cast<unsigned char const*>("\x06" "kept.vi"));
    auto const keep = gRTDownloadHooks.keepVIImage.load();
    ASSERT_NE(keep, nullptr);
    uint8_t const image[] = {1, 2, 3, 4, 5};
    keep(vi.get(), image, static_cast<int32_t>(sizeof image));
    UHandle got = nullptr;
    // The field is read directly, so this relies on the hook having created the list when it
    // stored the image.
    ASSERT_EQ(gFP.imageList->GetImageByVI(vi.get(), &got), 0);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(DSGetHandleSize(got), static_cast<int32_t>(sizeof image));
    // Size and bytes are compared through the returned handle, which shows that the whole image
    // was stored.
    EXPECT_EQ(0, std::memcmp(*got, image, sizeof image));
    // An empty image and a null VI are both ignored. The Remove below must still find the entry,
    // which shows that the empty image did not delete the one kept earlier.
    keep(vi.get(), image, 0);  // nothing to keep
    keep(nullptr, image, 5);
    // Also takes the VI out of the process-wide list before the VI itself goes away at the end of
    // the test.
    EXPECT_EQ(gFP.imageList->Remove(vi.get()), 0);
}

// Property 67 reads and stores gFP's server switch; any non-zero value is
// stored as 1, and without the install step it is not supported.
TEST_F(FPProtocolInstallTest, PropertySixtySevenIsTheServerSwitchOfTheGlobals) {
    int32_t const was = gFP.serverEnabled;
    uint8_t value = 1;
    // An earlier test may have installed these hooks, so they are cleared to get the state without
    // the install step.
    GetAppServerHooks().fpServerEnabled.store(nullptr);
    GetAppServerHooks().fpSetServerEnabled.store(nullptr);
    EXPECT_EQ(AppGetAttribute(nullptr, 67, &value, nullptr), mgNotSupported);
    EXPECT_EQ(AppSetAttribute(nullptr, 67, &value, nullptr), mgNotSupported);
    InstallFrontPanelServices();
    // The 7 must be stored as 1, and the 0 between the two non-zero values shows that the switch
    // can be turned off and on again.
    for (uint8_t const set : {uint8_t{7}, uint8_t{0}, uint8_t{1}}) {
        ASSERT_EQ(AppSetAttribute(nullptr, 67, const_cast<uint8_t*>(&set), nullptr), mgNoErr);
        EXPECT_EQ(gFP.serverEnabled, set != 0 ? 1 : 0);
        // Neither 0 nor 1, so a read that left the byte alone would fail the comparison.
        value = 0x55;
        ASSERT_EQ(AppGetAttribute(nullptr, 67, &value, nullptr), mgNoErr);
        EXPECT_EQ(value, set != 0 ? 1 : 0);
    }
    // The switch is put back by hand, as TearDown only looks at whether gFP was initialised.
    gFP.serverEnabled = was;
}

TEST_F(FPProtocolGlobalsTest, NoImageListBeforeInit) {
    // Before Init the call returns null and does not create a list, unlike the first call after
    // Init.
    EXPECT_EQ(m_globals.ImageList(), nullptr);
}

}  // namespace ZB_FILE_LOCAL
