// zbrt: the launcher of the Zembrol real-time engine.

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
#include "server/tcp/TSServerStart.h"
#include "server/web/WebServer.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "Usage: zbrt [options] [application file]\n"
    "Runs the Zembrol real-time engine until SIGINT or SIGTERM.\n"
    "Engine paths (\"/c/...\") live under the host root: DIR from --host-root, else\n"
    "$ZB_HOST_ROOT, else $XDG_STATE_HOME/zembrol or ~/.local/state/zembrol.\n"
    "The application file is an engine path (default /c/ql-rt/zbrt).\n"
    "\n"
    "Options:\n"
    "  --help              show this text and exit\n"
    "  --version           show the engine version and exit\n"
    "  --host-root DIR     map engine paths under the host folder DIR\n"
    "  --trace-startup     write the context hierarchy as it is built and released\n"
    "  --list-unwired      start up, list the hooks no layer has installed, shut down\n"
    "  --set-target-password\n"
    "                      read the target password from standard input, store its\n"
    "                      salted digest in the configuration and exit\n"
    "  -pref FILE          read the configuration from the engine path FILE\n"
    "                      (default /c/ql-rt.ini, section [zbrt])\n";

// How often the signal thread tries again to post the quit while the event
// queue cannot take it.
constexpr int32_t kQuitRetryTicks = 10;

bool gListUnwired = false;
bool gSignalThreadFailed = false;

// Formats a message with the engine's printf and writes it to the stream.
void Say(std::FILE* stream, char const* format, ...) {
    char text[2048];
    va_list args;
    va_start(args, format);
    CStrPrintfv(text, sizeof text - 1, format, args);
    va_end(args);
    std::fputs(text, stream);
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
}

// The launcher's own thread: SIGINT and SIGTERM reach only it (the others
// block them), and it asks the engine to quit as any other thread would,
// through the event queue: the quit then runs on the user-interface thread.
void WaitForTermination(void*) {
    int sig = PlatformWaitForTerminationSignal();
    // Not through the engine's printf, whose settings the user-interface
    // thread may be writing meanwhile.
    std::fprintf(stderr, "zbrt: signal %d, shutting down\n", sig);
    WEvent quit{};
    quit.what = kWEvQuitRequest;
    quit.who = wAPPWIND;
    while (WQueueEvent(&quit, 1, 7) != mgNoErr)
        taskDelay(kQuitRetryTicks);
    // Later signals find the quit under way; the thread ends with the process.
    for (;;)
        PlatformWaitForTerminationSignal();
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
        return 2;
    }
    MgErr const err = RTSetTargetPassword(prefFile, password);
    password.assign(password.size(), '\0');
    if (err) {
        Say(stderr, "zbrt: the target password could not be stored (error %d)\n", static_cast<int>(err));
        return 1;
    }
    Say(stdout, "zbrt: \"RTTarget.PasswordHash\" written to %s\n", prefFile ? prefFile : kCfgDefaultPrefFile);
    return 0;
}

// On the user-interface thread, once the start event succeeded. The signal
// thread starts only now, after the event queue it posts to exists; signals
// that came before wait for it, blocked.
void Started() {
    if (gListUnwired) {
        PrintUnwiredHooks();
        WQuit();
        return;
    }
    if (taskSpawn("zbrt signals", kTaskPriorityDefault, 0, 0, WaitForTermination, nullptr) < 0) {
        std::fputs("zbrt: the signal thread could not be started\n", stderr);
        gSignalThreadFailed = true;
        WQuit();
        return;
    }
    PrintListeningServers();
    std::fputs("zbrt: running; send SIGINT or SIGTERM to stop\n", stderr);
}

}  // namespace

int main(int argc, char** argv) {
    // The command line the managers see: the program name and "-pref FILE".
    std::vector<char*> engineArgs = {argv[0]};
    char const* appFile = kEngineAppFile;
    bool trace = false;
    bool setPassword = false;
    char const* prefFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--host-root") == 0 && hasValue) {
            PlatformSetHostRoot(argv[++i]);
            continue;
        }
        if (std::strcmp(argv[i], "-pref") == 0 && hasValue) {
            engineArgs.push_back(argv[i]);
            engineArgs.push_back(argv[++i]);
            prefFile = argv[i];
            continue;
        }
        if (std::strcmp(argv[i], "--set-target-password") == 0) {
            setPassword = true;
            continue;
        }
        if (std::strcmp(argv[i], "--trace-startup") == 0) {
            trace = true;
            continue;
        }
        if (std::strcmp(argv[i], "--list-unwired") == 0) {
            gListUnwired = true;
            continue;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            Say(stdout, "zbrt %s\n", gZBVersionStr);
            return 0;
        }
        if (argv[i][0] == '/' && appFile == kEngineAppFile) {
            appFile = argv[i];
            continue;
        }
        Say(stderr, "zbrt: unknown option '%s'\n%s", argv[i], kUsage);
        return 2;
    }
    if (setPassword)
        return SetTargetPassword(prefFile);

    PlatformBlockTerminationSignals();
    DebugStreamHandler const reports = trace ? TraceStartup : CallDbgInfo;
    SetDebugStreamHandler(reports);
    InstallEngineServices();
    engineArgs.push_back(nullptr);
    EmbeddedAppRunOptions options;
    options.argc = static_cast<int32_t>(engineArgs.size() - 1);
    options.argv = engineArgs.data();
    options.reportHandler = reports;
    options.started = Started;
    if (EmbeddedAppRunWith(appFile, options) != 0) {
        Say(stderr, "zbrt: the engine did not start or shut down cleanly\n");
        return 1;
    }
    return gSignalThreadFailed ? 1 : 0;
}
