// The command line of zbrt: its options, the usage text, and the settings
// the options give the engine's configuration.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manager/config/ConfigAccess.h"

extern char const kLaunchUsage[];

struct LaunchOptions {
    char const* hostRoot = nullptr;
    char const* prefFile = nullptr;  // "-pref FILE"; the default file when null
    char const* appFile = nullptr;   // the default application file when null
    int32_t portBase = -1;           // none when negative
    bool verbose = false;
    bool traceStartup = false;
    bool listUnwired = false;
    bool trackLeaks = false;
    bool setTargetPassword = false;
    bool help = false;
    bool version = false;
    std::string usageError;  // what is wrong with the command line; empty when nothing
};

// The options of argv[1] to argv[argc - 1].
LaunchOptions ParseLaunchOptions(int argc, char const* const* argv);

// The configuration the options give: the trace logged by default, on the
// console too with --verbose, and the servers' ports moved with --port-base.
std::vector<CfgLaunchSetting> LaunchSettings(LaunchOptions const& options);

// The servers' ports from a port base: the VI server on it, the web server
// and the host-target listener on the next two; 0 lets the system choose each.
struct ServerPorts {
    int32_t viServer;
    int32_t webServer;
    int32_t hostTarget;
};
ServerPorts PortsFromBase(int32_t base);
