#include "app/launcher/LaunchOptions.h"

#include <cstring>

char const kLaunchUsage[] =
    "Usage: zbrt [options] [application file]\n"
    "Runs the Zembrol real-time engine until SIGINT or SIGTERM.\n"
    "Engine paths (\"/c/...\") live under the host root: DIR from --host-root, else\n"
    "$ZB_HOST_ROOT, else $XDG_STATE_HOME/zembrol or ~/.local/state/zembrol.\n"
    "The application file is an engine path (default /c/ql-rt/zbrt).\n"
    "\n"
    "The console shows the banner, one line per listening server, what the VIs\n"
    "print, and warnings and errors; the engine's debug trace goes to the debug\n"
    "log in /c/tmp. A start-up that fails ends with one line naming the cause:\n"
    "exit status 2 for a usage or set-up error, 1 for a failure of the engine.\n"
    "\n"
    "Options:\n"
    "  --help              show this text and exit\n"
    "  --version           show the engine version and exit\n"
    "  --host-root DIR     map engine paths under the host folder DIR\n"
    "  --verbose           the engine's debug trace on the console too (as the\n"
    "                      configuration keys debugging and DPrintfLogging)\n"
    "  --port-base N       the VI server on port N, the web server on N+1 and the\n"
    "                      host-target listener on N+2 (0: the system chooses each)\n"
    "  --trace-startup     write the context hierarchy as it is built and released\n"
    "  --track-leaks       report the threads, mutexes, events and variants left at\n"
    "                      the end (debug log, and a list of each kind in /c/tmp)\n"
    "  --list-unwired      list the hooks no layer has installed and exit; runs the\n"
    "                      start-up in a scratch root of its own\n"
    "  --set-target-password\n"
    "                      read the target password from standard input, store its\n"
    "                      salted digest in the configuration and exit\n"
    "  -pref FILE          read the configuration from the engine path FILE\n"
    "                      (default /c/ql-rt.ini, section [zbrt])\n";

namespace {

constexpr int32_t kHighestPortBase = 65533;

// The decimal port base, or -1 for text that is none.
int32_t ParsePortBase(char const* text) {
    int32_t value = 0;
    if (!*text)
        return -1;
    for (char const* c = text; *c; ++c) {
        if (*c < '0' || *c > '9' || value > kHighestPortBase)
            return -1;
        value = value * 10 + (*c - '0');
    }
    return value <= kHighestPortBase ? value : -1;
}

struct Flag {
    char const* name;
    bool LaunchOptions::*field;
};

constexpr Flag kFlags[] = {
    {"--verbose", &LaunchOptions::verbose},
    {"--trace-startup", &LaunchOptions::traceStartup},
    {"--list-unwired", &LaunchOptions::listUnwired},
    {"--track-leaks", &LaunchOptions::trackLeaks},
    {"--set-target-password", &LaunchOptions::setTargetPassword},
    {"--help", &LaunchOptions::help},
    {"--version", &LaunchOptions::version},
};

bool SetFlag(char const* arg, LaunchOptions* options) {
    for (Flag const& flag : kFlags) {
        if (std::strcmp(arg, flag.name) == 0) {
            options->*flag.field = true;
            return true;
        }
    }
    return false;
}

struct TextOption {
    char const* name;
    char const* LaunchOptions::*field;
    char const* needs;
};

constexpr TextOption kTextOptions[] = {
    {"--host-root", &LaunchOptions::hostRoot, "a folder"},
    {"-pref", &LaunchOptions::prefFile, "an engine path"},
};

TextOption const* FindTextOption(char const* arg) {
    for (TextOption const& option : kTextOptions)
        if (std::strcmp(arg, option.name) == 0)
            return &option;
    return nullptr;
}

}  // namespace

LaunchOptions ParseLaunchOptions(int argc, char const* const* argv) {
    LaunchOptions options;
    for (int i = 1; i < argc && options.usageError.empty(); ++i) {
        char const* const arg = argv[i];
        char const* const value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (SetFlag(arg, &options))
            continue;
        if (TextOption const* const option = FindTextOption(arg)) {
            // An empty value would fall back to the default silently.
            if (value && *value)
                options.*option->field = value;
            else
                options.usageError = std::string(arg) + " needs " + option->needs;
            ++i;
        } else if (std::strcmp(arg, "--port-base") == 0) {
            options.portBase = value ? ParsePortBase(value) : -1;
            if (options.portBase < 0)
                options.usageError = "--port-base needs a port from 0 to 65533";
            ++i;
        } else if (arg[0] == '/' && !options.appFile) {
            options.appFile = arg;
        } else {
            options.usageError = std::string("unknown option '") + arg + "'";
        }
    }
    return options;
}

ServerPorts PortsFromBase(int32_t base) {
    return {base, base ? base + 1 : 0, base ? base + 2 : 0};
}

std::vector<CfgLaunchSetting> LaunchSettings(LaunchOptions const& options) {
    std::vector<CfgLaunchSetting> settings = {{"DPrintfLogging", "True", CfgLaunchSetting::kDefault}};
    if (options.verbose) {
        settings.push_back({"debugging", "True", CfgLaunchSetting::kOverride});
        settings.push_back({"DPrintfLogging", "True", CfgLaunchSetting::kOverride});
    }
    if (options.portBase >= 0) {
        ServerPorts const ports = PortsFromBase(options.portBase);
        settings.push_back({"server.tcp.port", std::to_string(ports.viServer), CfgLaunchSetting::kOverride});
        settings.push_back({"WebServer.Port", std::to_string(ports.webServer), CfgLaunchSetting::kOverride});
        settings.push_back({"RT_FPProtocol.Port", std::to_string(ports.hostTarget), CfgLaunchSetting::kOverride});
    }
    return settings;
}
