// zbrt: the launcher of the Zembrol real-time engine.

#include "app/launcher/LaunchFailures.h"
#include "app/launcher/LaunchOptions.h"
#include "app/launcher/LeakTrackers.h"
#include "app/launcher/QuitRequest.h"
#include "app/launcher/SetupChecks.h"
#include "app/launcher/StartupWatch.h"
#include "app/services/EngineServices.h"
#include "context/app/HierarchyOpen.h"
#include "context/app/ZBContext.h"
#include "editor/base/AppInfo.h"
#include "editor/events/ModuleEntry.h"
#include "manager/app/WindowManager.h"
#include "manager/config/ConfigAccess.h"
#include "manager/diag/ReportHandler.h"
#include "manager/format/PrintfEngine.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformSecretInput.h"
#include "platform/PlatformSignals.h"
#include "platform/PlatformTasks.h"
#include "server/remote/connections/RTListener.h"
#include "server/remote/connections/RTTargetPassword.h"
#include "server/tcp/server/TSServerStart.h"
#include "server/web/WebServer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

LaunchOptions gOptions;

// Formats a message with the engine's printf and writes it to the stream.
void Say(std::FILE* stream, char const* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    CStrPrintfv(text, sizeof text - 1, format, args);
    va_end(args);
    std::fputs(text, stream);
}

// The failure's one line on standard error; its exit status.
int Fail(LaunchFailure const& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "zbrt: %s\n", failure.line.c_str());
    return failure.status;
}

// The reports of the context hierarchy's start-up and shutdown go to
// standard error as well.
void TraceStartup(char const* file, int line, char const* tag, _DebugOutputLevel level, char const* text) {
    if (text && (std::strncmp(text, "InitZBContexts: ", 16) == 0 || std::strncmp(text, "UnInitZBContexts: ", 18) == 0))
        Say(stderr, "zbrt: %s\n", text);
    CallDbgInfo(file, line, tag, level, text);
}

// Every hook that no layer has installed, one name a line.
void PrintUnwiredHooks() {
    for (std::string const& name : UnwiredHooks())
        Say(stdout, "%s\n", name.c_str());
    std::fflush(stdout);
    WQuit();
}

// The launcher's own thread: SIGINT and SIGTERM reach only it (the others
// block them). A quit that could not be posted, or that the engine refused,
// is asked for again by the next signal; other signals find the quit under
// way, and the thread ends with the process.
void WaitForTermination(void*) {
    for (;;) {
        int const sig = PlatformWaitForTerminationSignal();
        if (QuitUnderWay())
            continue;
        // Not through the engine's printf, whose settings the user-interface
        // thread may be writing meanwhile.
        std::fprintf(stderr, "zbrt: signal %d, shutting down\n", sig);
        RequestQuit();
    }
}

// One line per server that listens, with the port it bound: the reachable
// address is the loopback one whatever address it listens on.
void PrintListeningServers() {
    ZBContext* const main = gMyComputerZBContext;
    if (main && TSGetServerStatus(main, nullptr))
        std::fprintf(stdout, "VI server on 127.0.0.1:%u\n", static_cast<unsigned>(TSGetServerPort(main)));
    if (uint16_t const web = WebServerBoundPort())
        std::fprintf(stdout, "Web server on 127.0.0.1:%u\n", static_cast<unsigned>(web));
    if (uint16_t const host = main ? RTListenerPort(main->GetRTProtocol()) : 0)
        std::fprintf(stdout, "Host-target listener on 127.0.0.1:%u\n", static_cast<unsigned>(host));
    std::fflush(stdout);
}

// Stores the digest of the password read from standard input; the exit code.
int SetTargetPassword(char const* prefFile) {
    std::fputs("zbrt: target password: ", stderr);
    std::fflush(stderr);
    std::string password;
    if (!PlatformReadSecretLine(&password)) {
        std::fputs("zbrt: no password was read\n", stderr);
        return kSetUpStatus;
    }
    MgErr const err = RTSetTargetPassword(prefFile, password);
    password.assign(password.size(), '\0');
    if (err) {
        Say(stderr, "zbrt: the target password could not be stored (error %d)\n", static_cast<int>(err));
        return kFailureStatus;
    }
    Say(stdout, "zbrt: \"RTTarget.PasswordHash\" written to %s\n", prefFile ? prefFile : kCfgDefaultPrefFile);
    return 0;
}

// On the user-interface thread, once the start event succeeded. The signal
// thread starts only now, after the event queue it posts to exists; signals
// that came before wait for it, blocked.
void Started() {
    if (std::optional<LaunchFailure> const failure = CheckAutoLaunchedVIs(gOptions.prefFile)) {
        // The VIs that did open may be running already.
        NoteLaunchFailure(*failure);
        RequestQuit();
        return;
    }
    if (MgErr const err = WatchRefusedQuits())
        Say(stderr, "zbrt: %s\n", NoRefusedQuitWatch(err).line.c_str());
    if (taskSpawn("zbrt signals", kTaskPriorityDefault, 0, 0, WaitForTermination, nullptr) < 0) {
        NoteLaunchFailure(NoSignalThread());
        RequestQuit();
        return;
    }
    PrintListeningServers();
    std::fputs("zbrt: running; send SIGINT or SIGTERM to stop\n", stderr);
}

// Runs the engine with the application file until it quits; 0 when it
// started and shut down cleanly.
int32_t RunEngine(char const* appFile, std::vector<char*> engineArgs, void (*started)()) {
    DebugStreamHandler const reports = gOptions.traceStartup ? TraceStartup : CallDbgInfo;
    SetDebugStreamHandler(reports);
    gDbgConsoleMode = kDbgConsoleQuiet;
    InstallEngineServices();
    engineArgs.push_back(nullptr);
    EmbeddedAppRunOptions options;
    options.argc = static_cast<int32_t>(engineArgs.size() - 1);
    options.argv = engineArgs.data();
    options.reportHandler = reports;
    options.started = started;
    return EmbeddedAppRunWith(appFile, options);
}

// The census of hooks over a start-up in a scratch root of its own, which
// needs no resources, no VI and no configuration: only "/c/tmp".
int ListUnwiredHooks(char* program) {
    std::string scratch;
    if (int const err = PlatformMakeScratchRoot(&scratch))
        return Fail({kFailureStatus, std::string("no scratch root for the census: ") + std::strerror(err)});
    PlatformSetHostRoot(scratch.c_str());
    PlatformMakeDir("/c", 0777);
    PlatformMakeDir("/c/tmp", 0777);
    CfgSetLaunchSettings({{"RT_FPProtocol.Port", "0", CfgLaunchSetting::kOverride}});
    int32_t const result = RunEngine(kEngineAppFile, {program}, PrintUnwiredHooks);
    PlatformRemoveHostTree(scratch);
    return result ? Fail({kFailureStatus, "the census could not start the engine"}) : 0;
}

}  // namespace

int main(int argc, char** argv) {
    gOptions = ParseLaunchOptions(argc, argv);
    if (!gOptions.usageError.empty())
        return Fail(UsageFailure(gOptions.usageError));
    if (gOptions.help) {
        std::fputs(kLaunchUsage, stdout);
        return 0;
    }
    if (gOptions.version) {
        Say(stdout, "zbrt %s\n", gZBVersionStr);
        return 0;
    }
    if (gOptions.hostRoot)
        PlatformSetHostRoot(gOptions.hostRoot);
    if (gOptions.setTargetPassword)
        return SetTargetPassword(gOptions.prefFile);
    PlatformBlockTerminationSignals();
    if (gOptions.listUnwired)
        return ListUnwiredHooks(argv[0]);

    for (auto check : {CheckHostRoot, +[] { return CheckConfigurationFile(gOptions.prefFile); }})
        if (std::optional<LaunchFailure> const failure = check())
            return Fail(*failure);
    // The command line the managers see: the program name and "-pref FILE".
    std::vector<char*> engineArgs = {argv[0]};
    static char prefOption[] = "-pref";
    if (gOptions.prefFile) {
        engineArgs.push_back(prefOption);
        engineArgs.push_back(const_cast<char*>(gOptions.prefFile));
    }
    CfgSetLaunchSettings(LaunchSettings(gOptions));
    if (gOptions.trackLeaks)
        InstallLeakTrackers();
    WatchStartup();
    int32_t const result = RunEngine(gOptions.appFile ? gOptions.appFile : kEngineAppFile, engineArgs, Started);
    if (std::optional<LaunchFailure> const failure = FoundLaunchFailure())
        return Fail(*failure);
    return result ? Fail(EngineDidNotStart(ShownHostRoot())) : 0;
}
