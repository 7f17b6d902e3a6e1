// The module entry and the engine's life: EmbeddedAppRun runs in a child
// process (its globals exist once per process) with start and shutdown
// handlers that record their calls; the start-up's completion hook and the
// start event in this process.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "editor/ShellTestSupport.h"
#include "editor/base/AppInfo.h"
#include "editor/events/MainEventProc.h"
#include "editor/events/ModuleEntry.h"
#include "manager/diag/ReportHandler.h"
#include "platform/HostRootSandbox.h"

namespace ZB_FILE_LOCAL {

// How the recording start handler ends the run it starts.
enum class Ending { kShutDownRequest, kClientExitTimer, kNone };

std::string gRecord;
MgErr gStartResult = 0;
Ending gEnding = Ending::kNone;

MgErr RecordingStart() {
    gRecord += " start";
    if (gEnding == Ending::kShutDownRequest)
        ZBShutDown(nullptr);
    else if (gEnding == Ending::kClientExitTimer)
        WStartTimer(reinterpret_cast<Wind_t**>(wAPPWIND), 10, kTimerClientExit);
    AppSetInitResult(gStartResult);
    return gStartResult;
}

void RecordingShutdown() {
    gRecord += " shutdown";
}

// Every report's text on standard error, then the engine's handling.
void EchoReports(char const* file, int line, char const* tag, _DebugOutputLevel level, char const* text) {
    std::fprintf(stderr, "report %d: %s\n", static_cast<int>(level), text ? text : "");
    CallDbgInfo(file, line, tag, level, text);
}

// In the child: runs the engine (through the launcher's entry with the
// reports echoed, else the plain one) and ends the process with its result,
// after writing the handlers' calls to standard error.
[[noreturn]] void RunEngine(char const* path, MgErr startResult, Ending ending, bool echo = false) {
    int32_t result = -1;
    {
        HostRootSandbox box;
        gStartResult = startResult;
        gEnding = ending;
        GetMainEventHandlers() = {RecordingStart, RecordingShutdown};
        EmbeddedAppRunOptions options;
        options.reportHandler = EchoReports;
        result = echo ? EmbeddedAppRunWith(path, options) : EmbeddedAppRun(path);
        std::fprintf(stderr, "calls:%s.\n", gRecord.c_str());
    }
    std::exit(result);
}

class ModuleEntryTest : public testing::Test {
protected:
    // The child runs the engine, which starts threads: a fresh process, but
    // under user-mode emulation, which cannot run the program again, a fork.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, std::getenv("ZB_EMULATED") ? "fast" : "threadsafe"); }
};

TEST_F(ModuleEntryTest, ASuccessfulStartRunsTheLoopUntilAVIAsksToQuit) {
    EXPECT_EXIT(RunEngine("/c/ql-rt/zbrt", 0, Ending::kShutDownRequest), testing::ExitedWithCode(0),
                "calls: start shutdown\\.");
}

TEST_F(ModuleEntryTest, ASuccessfulStartRunsTheLoopUntilTheClientExitTimer) {
    EXPECT_EXIT(RunEngine("/c/ql-rt/zbrt", 0, Ending::kClientExitTimer), testing::ExitedWithCode(0),
                "calls: start shutdown\\.");
}

TEST_F(ModuleEntryTest, AFailedStartSkipsTheLoopAndStillShutsDownOnce) {
    EXPECT_EXIT(RunEngine("/c/ql-rt/zbrt", 7, Ending::kNone), testing::ExitedWithCode(1), "calls: start shutdown\\.");
    EXPECT_EXIT(RunEngine("/c/ql-rt/zbrt", -3, Ending::kNone), testing::ExitedWithCode(1),
                "calls: start shutdown\\.");
}

TEST_F(ModuleEntryTest, APathThatDoesNotFitTheRecordIsRefusedBeforeAnythingStarts) {
    static std::string const longPath = "/" + std::string(1999, 'p');
    EXPECT_EXIT(RunEngine(longPath.c_str(), 0, Ending::kShutDownRequest, true), testing::ExitedWithCode(1),
                "report 3: EmbeddedAppRun: the application file path is longer than 1023 bytes\ncalls:\\.");
    static std::string const justFits = "/" + std::string(1022, 'p');
    EXPECT_EXIT(RunEngine(justFits.c_str(), 0, Ending::kShutDownRequest), testing::ExitedWithCode(0),
                "calls: start shutdown\\.");
}

TEST_F(ModuleEntryTest, AnEmptyApplicationFileEndsInTheAbortReport) {
    EXPECT_DEATH(RunEngine("", 0, Ending::kShutDownRequest, true),
                 "report 4: Empty appFileName sent to MGInitAppGlobals\\.");
}

class StartResultTest : public ShellFixture {};

TEST_F(StartResultTest, OnlyTheFirstErrorIsRecordedAndQuits) {
    gAppInitialized.store(0);
    AppSetInitResult(0);
    EXPECT_EQ(gAppInitialized.load(), 1);
    EXPECT_EQ(gAppInitializeErr.load(), 0);
    EXPECT_EQ(gExitNow.load(), 0);
    AppSetInitResult(-5);
    EXPECT_EQ(gAppInitializeErr.load(), -5);
    EXPECT_EQ(gExitNow.load(), 1);
    gExitNow.store(0);
    AppSetInitResult(9);
    EXPECT_EQ(gAppInitializeErr.load(), -5);
    EXPECT_EQ(gExitNow.load(), 0);
}

int gStarts = 0;

TEST_F(StartResultTest, ASecondStartEventReturnsTheRecordedErrorWithoutStartingAgain) {
    MainEventHandlers const saved = GetMainEventHandlers();
    gStarts = 0;
    GetMainEventHandlers() = {[] {
                                  ++gStarts;
                                  AppSetInitResult(12);
                                  return MgErr{12};
                              },
                              [] {}};
    gAppInitialized.store(0);
    EXPECT_EQ(AppSendStartEvent(1), 12);
    EXPECT_EQ(AppSendStartEvent(1), 12);
    EXPECT_EQ(AppSendStartEvent(0), 12);
    EXPECT_EQ(gStarts, 1);
    EXPECT_EQ(Queued(), 0);
    GetMainEventHandlers() = saved;
}

TEST_F(StartResultTest, AnAsynchronousStartIsPostedAndRunsAtTheNextDispatch) {
    MainEventHandlers const saved = GetMainEventHandlers();
    gStarts = 0;
    GetMainEventHandlers() = {[] {
                                  ++gStarts;
                                  AppSetInitResult(0);
                                  return MgErr{0};
                              },
                              [] {}};
    gAppInitialized.store(0);
    EXPECT_EQ(AppSendStartEvent(0), mgNoErr);
    EXPECT_EQ(gStarts, 0);
    Pump();
    EXPECT_EQ(gStarts, 1);
    EXPECT_EQ(gAppInitialized.load(), 1);
    GetMainEventHandlers() = saved;
}

}  // namespace ZB_FILE_LOCAL
