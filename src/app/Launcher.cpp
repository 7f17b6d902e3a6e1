// zbrt: the launcher of the Zembrol real-time engine.

#include "app/services/EngineServices.h"
#include "editor/EngineAppInterface.h"
#include "editor/EngineStartup.h"
#include "manager/diag/ReportHandler.h"
#include "manager/format/PrintfEngine.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformSignals.h"
#include "server/VIServerRefs.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kUsage[] =
    "Usage: zbrt [options]\n"
    "Runs the Zembrol real-time engine until SIGINT or SIGTERM.\n"
    "Engine paths (\"/c/...\") live under the host root: DIR from --host-root, else\n"
    "$ZB_HOST_ROOT, else $XDG_STATE_HOME/zembrol or ~/.local/state/zembrol.\n"
    "\n"
    "Options:\n"
    "  --help              show this text and exit\n"
    "  --version           show the engine version and exit\n"
    "  --host-root DIR     map engine paths under the host folder DIR\n"
    "  --trace-startup     write the context hierarchy as it is built and released\n"
    "  --list-unwired      start up, list the hooks no layer has installed, shut down\n"
    "  -pref FILE          read the configuration from the engine path FILE\n"
    "                      (default /c/ql-rt.ini, section [zbrt])\n";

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
}

}  // namespace

int main(int argc, char** argv) {
    // The command line the managers see: the program name and "-pref FILE".
    std::vector<char*> engineArgs = {argv[0]};
    bool trace = false;
    bool listUnwired = false;
    for (int i = 1; i < argc; ++i) {
        bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--host-root") == 0 && hasValue) {
            PlatformSetHostRoot(argv[++i]);
            continue;
        }
        if (std::strcmp(argv[i], "-pref") == 0 && hasValue) {
            engineArgs.push_back(argv[i]);
            engineArgs.push_back(argv[++i]);
            continue;
        }
        if (std::strcmp(argv[i], "--trace-startup") == 0) {
            trace = true;
            continue;
        }
        if (std::strcmp(argv[i], "--list-unwired") == 0) {
            listUnwired = true;
            continue;
        }
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            Say(stdout, "zbrt %s\n", ZB_VERSION_TEXT);
            return 0;
        }
        Say(stderr, "zbrt: unknown option '%s'\n%s", argv[i], kUsage);
        return 2;
    }

    PlatformBlockTerminationSignals();
    SetDebugStreamHandler(trace ? TraceStartup : CallDbgInfo);
    InstallEngineServices();
    engineArgs.push_back(nullptr);
    static EngineAppInterface s_app(ZB_VERSION_TEXT);
    if (MgErr err = EngineStartUp(static_cast<int32_t>(engineArgs.size() - 1), engineArgs.data(), &s_app)) {
        Say(stderr, "zbrt: start-up failed with error %d\n", err);
        return 1;
    }
    if (MgErr err = InitVIServerRefs()) {
        Say(stderr, "zbrt: start-up failed with error %d\n", err);
        EngineShutDown();
        return 1;
    }
    if (listUnwired) {
        PrintUnwiredHooks();
        DisposeVIServerRefs();
        EngineShutDown();
        return 0;
    }
    std::fputs("zbrt: running; send SIGINT or SIGTERM to stop\n", stderr);
    int sig = PlatformWaitForTerminationSignal();
    Say(stderr, "zbrt: signal %d, shutting down\n", static_cast<int32_t>(sig));
    DisposeVIServerRefs();
    EngineShutDown();
    return 0;
}
