// The start-up and shutdown sequences, each run in a child process (the
// engine's globals exist once per process): a recording stand-in behind
// every step, or the real steps recorded over a sandbox root.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "app/services/EngineServices.h"
#include "context/app/ContextServices.h"
#include "context/app/ContextStartup.h"
#include "editor/EngineStartup.h"
#include "editor/StartupSteps.h"
#include "editor/base/AppInfo.h"
#include "editor/events/ModuleEntry.h"
#include "exec/sched/GenCallbacks.h"
#include "linker/LinkerServices.h"
#include "manager/config/CfgToken.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/diag/ReportHandler.h"
#include "platform/HostRootSandbox.h"

namespace ZB_FILE_LOCAL {

// What the child does.
struct Plan {
    std::set<int32_t> failing;  // recorded steps that answer err
    MgErr err = 7;
    bool real = false;          // run the real steps, recorded
    bool corruptCallbackTable = false;
    bool contextsFirst = false; // make the context hierarchy before step 11
    bool tmpDir = true;
    char const* appRes = nullptr;  // fixture laid as "rtapp.rsc"
    bool changePreference = false;  // token 355 differs from its default
    char const* ini = nullptr;      // the configuration's text
};

Plan gPlan;
std::string gInit;
std::string gUninit;
std::string gCleanup;
int gContextsBuilt = 0;
int gShutdownWarnings = 0;
bool gShuttingDown = false;
bool gStarting = false;
std::filesystem::path gTmpDir;
int32_t gTraceLevel = -2;

int32_t TestTokenKey(int32_t token, PStr key) {
    char const* name = token == 355 ? "showStartupDialog" : token == 335 ? "restoreWindows" : nullptr;
    if (!name)
        return 1;
    key[0] = static_cast<unsigned char>(std::strlen(name));
    std::memcpy(key + 1, name, key[0]);
    return 0;
}

MgErr RunInitStep(int32_t number, InitAppStep const& step) {
    gInit += " " + std::to_string(number);
    gStarting = true;
    if (number == 1 && gPlan.changePreference) {
        SetCfgTokenKeyProc(TestTokenKey);
        gZBConfigSettings.showStartupDialog = 1;
    }
    if (gPlan.failing.count(number))
        return gPlan.err;
    if (number == 31 && gPlan.corruptCallbackTable) {
        gGenCallbacks[kGenCallbackSelfSlot] = 0;
        return step.run();
    }
    // The log files made it with the base layer; it goes before the folders.
    if (number == 8 && !gPlan.tmpDir)
        std::filesystem::remove_all(gTmpDir);
    if (number == 11 && gPlan.contextsFirst && InitZBContexts() != mgNoErr)
        return 99;
    return gPlan.real ? step.run() : MgErr{mgNoErr};
}

void RunUninitStep(int32_t number, UnInitAppStep const& step) {
    gShuttingDown = true;
    gStarting = false;
    gUninit += " " + std::to_string(number);
    if (gPlan.real)
        step.run();
}

void EchoReports(char const* file, int line, char const* tag, _DebugOutputLevel level, char const* text) {
    std::string const t = text ? text : "";
    std::fprintf(stderr, "report %d: %s\n", static_cast<int>(level), t.c_str());
    if (t.rfind("InitZBContexts: main context", 0) == 0)
        ++gContextsBuilt;
    if (gShuttingDown && level >= kDWarnInternal)
        ++gShutdownWarnings;
    CallDbgInfo(file, line, tag, level, text);
}

// In the child: lays the sandbox, runs the engine and ends with its result
// after writing what ran.
[[noreturn]] void RunEngine(Plan const& plan) {
    int32_t result = -1;
    {
        HostRootSandbox box;
        gPlan = plan;
        if (plan.ini) {
            std::filesystem::create_directories(box.Host("/c"));
            std::ofstream(box.Host("/c/ql-rt.ini")) << plan.ini;
        }
        gTmpDir = box.Host("/c/tmp");
        std::filesystem::create_directories(gTmpDir);
        if (plan.real)
            InstallEngineServices();
        else
            InstallEngineStartup();
        if (plan.appRes) {
            std::filesystem::create_directories(box.Host("/c/ql-rt/system"));
            std::filesystem::copy_file(std::filesystem::path(ZB_FIXTURE_DIR) / plan.appRes,
                                       box.Host("/c/ql-rt/system/rtapp.rsc"));
        }
        SetStartupStepRunners(RunInitStep, RunUninitStep);
        // The close of every context's VIs opens the test-set cleanup of a
        // failed start.
        GetContextServices().closeContextVIs = [](ZBContext*, int32_t, int32_t, int32_t, int32_t, int32_t) {
            if (gStarting)
                gCleanup += LinkObj::CloseOpInProgress() ? " inside-close" : " after-close";
            return MgErr{mgNoErr};
        };
        EmbeddedAppRunOptions options;
        options.reportHandler = EchoReports;
        options.started = [] {
            gStarting = false;
            gTraceLevel = ExtNodeTraceLevel();
            ZBShutDown(nullptr);
        };
        result = EmbeddedAppRunWith(kEngineAppFile, options);
        bool const written = box.Read("/c/ql-rt.ini").find("showStartupDialog") != std::string::npos;
        std::fprintf(stderr,
                     "init:%s; uninit:%s; cleanup:%s; err %d; contexts %d; shutdown warnings %d; preference %s; "
                     "tracer %d.\n",
                     gInit.c_str(), gUninit.c_str(), gCleanup.c_str(), static_cast<int>(gAppInitializeErr.load()),
                     gContextsBuilt, gShutdownWarnings, written ? "written" : "kept", gTraceLevel);
    }
    std::exit(result);
}

std::string Steps(int32_t last, int32_t skipped = 0) {
    std::string s;
    for (int32_t n = 1; n <= last; ++n)
        if (n != skipped)
            s += " " + std::to_string(n);
    return s;
}

std::string const kAllUninit = Steps(42);

class StartupSequenceTest : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, std::getenv("ZB_EMULATED") ? "fast" : "threadsafe"); }
};

TEST_F(StartupSequenceTest, TheTablesNameEveryStepOnce) {
    EXPECT_EQ(InitAppSteps().size(), 43u);
    EXPECT_EQ(UnInitAppSteps().size(), 42u);
    std::set<std::string> names;
    for (InitAppStep const& step : InitAppSteps())
        EXPECT_TRUE(names.insert(step.name).second) << step.name;
    EXPECT_STREQ(InitAppSteps()[16].name, "InitLinker");
    EXPECT_STREQ(InitAppSteps()[17].name, "InitExec");
    EXPECT_STREQ(InitAppSteps()[18].name, "InitTDTable");
    EXPECT_STREQ(InitAppSteps()[30].name, "CheckCallbackTable");
    EXPECT_STREQ(UnInitAppSteps()[5].name, "FinishExec");
    EXPECT_STREQ(UnInitAppSteps()[36].name, "UnInitZBContexts");
    EXPECT_STREQ(UnInitAppSteps()[41].name, "DestroyErrorParseGuard");
}

TEST_F(StartupSequenceTest, TheSocketJarOutlivesTheDataConnectionsThatUseIt) {
    auto const at = [](char const* name) {
        auto const& steps = UnInitAppSteps();
        for (size_t i = 0; i < steps.size(); ++i)
            if (std::string(steps[i].name) == name)
                return static_cast<int>(i);
        return -1;
    };
    ASSERT_GE(at("DisposeDataConnClient"), 0);
    EXPECT_LT(at("DisposeDataConnClient"), at("DisposeAsyncSocketJar"));
}

TEST_F(StartupSequenceTest, ASuccessfulStartRunsEveryStepInOrderAndEveryShutdownStepOnce) {
    EXPECT_EXIT(RunEngine({}), testing::ExitedWithCode(0),
                "init:" + Steps(43) + "; uninit:" + kAllUninit + "; cleanup:; err 0;");
}

TEST_F(StartupSequenceTest, AStoppingStepEndsTheSequenceAndTheEngine) {
    for (int32_t step : {1, 2, 8, 9, 11, 19, 20, 26, 29, 37}) {
        SCOPED_TRACE(step);
        Plan plan;
        plan.failing = {step};
        EXPECT_EXIT(RunEngine(plan), testing::ExitedWithCode(1),
                    "init:" + Steps(step) + "; uninit:" + kAllUninit + "; cleanup: after-close; err 7;");
    }
}

TEST_F(StartupSequenceTest, FailingStepsThatDoNotStopChangeNothing) {
    Plan plan;
    for (int32_t step = 1; step <= 43; ++step)
        plan.failing.insert(step);
    for (int32_t step : {1, 2, 6, 8, 9, 11, 19, 20, 21, 26, 29, 37})
        plan.failing.erase(step);
    EXPECT_EXIT(RunEngine(plan), testing::ExitedWithCode(0),
                "init:" + Steps(43) + "; uninit:" + kAllUninit + "; cleanup:; err 0;");
}

TEST_F(StartupSequenceTest, AResourceFileThatDoesNotOpenSkipsOnlyTheVersionCheck) {
    Plan plan;
    plan.failing = {6};
    EXPECT_EXIT(RunEngine(plan), testing::ExitedWithCode(0), "init:" + Steps(43, 9) + "; uninit:" + kAllUninit);
}

TEST_F(StartupSequenceTest, ObjectManagersThatFailEndInTheAbortReport) {
    Plan plan;
    plan.failing = {21};
    plan.err = -7;
    EXPECT_DEATH(RunEngine(plan), "report 4: Error occurred initializing object managers\\. err = -7\n");
}

TEST_F(StartupSequenceTest, ACallbackTableOutOfSyncEndsInTheAbortReport) {
    Plan plan;
    plan.corruptCallbackTable = true;
    EXPECT_DEATH(RunEngine(plan), "report 4: Callback table is out of sync\n");
}

// The real steps over a sandbox root.
TEST_F(StartupSequenceTest, AnOlderResourceFileStopsAtTheVersionCheck) {
    Plan plan;
    plan.real = true;
    plan.appRes = "rtapp-8208001.rsc";
    EXPECT_EXIT(RunEngine(plan), testing::ExitedWithCode(1),
                "init:" + Steps(9) + "; uninit:" + kAllUninit + "; cleanup: after-close; err 1;");
}

TEST_F(StartupSequenceTest, WithoutTheTemporaryFolderStartUpStopsAtTheFolders) {
    Plan plan;
    plan.real = true;
    plan.appRes = "rtapp.rsc";
    plan.tmpDir = false;
    EXPECT_EXIT(RunEngine(plan), testing::ExitedWithCode(1),
                "init:" + Steps(8) + "; uninit:" + kAllUninit + "; cleanup: after-close; err 7; contexts 0; "
                "shutdown warnings 0;");
}

TEST_F(StartupSequenceTest, OnlyAFullyStartedEngineWritesItsPreferencesBack) {
    Plan plan;
    plan.changePreference = true;
    EXPECT_EXIT(RunEngine(plan), testing::ExitedWithCode(0), "err 0; .*preference written;");
    plan.failing = {8};
    EXPECT_EXIT(RunEngine(plan), testing::ExitedWithCode(1), "err 7; .*preference kept;");
}

TEST_F(StartupSequenceTest, TheSettingsChooseTheExtensionNodeTracer) {
    struct Case {
        char const* ini;
        char const* level;
    };
    for (Case const& c : {Case{"[zbrt]\n", "-1"}, Case{"[zbrt]\nXTraceZIdev=True\n", "0"},
                          Case{"[zbrt]\nXTraceAll=True\nXTraceZIdev=True\n", "2"}}) {
        SCOPED_TRACE(c.ini);
        Plan plan;
        plan.ini = c.ini;
        EXPECT_EXIT(RunEngine(plan), testing::ExitedWithCode(0), std::string("tracer ") + c.level + "\\.");
    }
}

TEST_F(StartupSequenceTest, AnExistingMainContextIsNotMadeAgain) {
    Plan plan;
    plan.real = true;
    plan.appRes = "rtapp.rsc";
    plan.contextsFirst = true;
    EXPECT_EXIT(RunEngine(plan), testing::ExitedWithCode(0), "err 0; contexts 1; shutdown warnings 0;");
}

}  // namespace ZB_FILE_LOCAL
