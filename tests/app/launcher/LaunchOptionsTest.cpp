// zbrt's command line: its options, the mistakes it names, and the
// configuration settings the options give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/launcher/LaunchOptions.h"

namespace ZB_FILE_LOCAL {

// Arguments are parsed as the program would get them, and the parsed options are then turned into
// configuration settings and server ports. Parse puts the program name in front, as argv[0], and
// no null entry follows the last argument, so the count alone ends the list. The vector is gone
// when Parse returns; the tests pass string literals, so text pointers held in the result stay
// good.
LaunchOptions Parse(std::vector<char const*> args) {
    args.insert(args.begin(), "zbrt");
    return ParseLaunchOptions(static_cast<int>(args.size()), args.data());
}

TEST(LaunchOptionsTest, OptionsAndTheirValuesAreTaken) {
    LaunchOptions const o = Parse({"--host-root", "/r", "--verbose", "-pref", "/c/x.ini", "--port-base", "4000",
                                   "--trace-startup", "--track-leaks", "/c/app.bin"});
    EXPECT_EQ(o.usageError, "");
    // These fields are C strings: EXPECT_STREQ compares their text, where EXPECT_EQ would compare
    // addresses.
    EXPECT_STREQ(o.hostRoot, "/r");
    EXPECT_STREQ(o.prefFile, "/c/x.ini");
    EXPECT_STREQ(o.appFile, "/c/app.bin");
    EXPECT_EQ(o.portBase, 4000);
    EXPECT_TRUE(o.verbose);
    EXPECT_TRUE(o.traceStartup);
    EXPECT_TRUE(o.trackLeaks);
    EXPECT_FALSE(o.listUnwired);
    EXPECT_FALSE(Parse({}).trackLeaks);
    // Without the option the base is -1, which keeps it apart from 0, a base the user may give.
    EXPECT_EQ(Parse({}).portBase, -1);
    EXPECT_EQ(Parse({"--port-base", "65533"}).portBase, 65533);
}

TEST(LaunchOptionsTest, AMistakeIsNamedAndEndsTheParse) {
    struct Case {
        std::vector<char const*> args;
        char const* error;
    };
    // A second file is refused as an unknown option, and an empty value counts as a missing one.
    // The port must be a whole number in range: 65534 is one too many, "12a" has a tail, and "-1"
    // is refused though it is the value of an unset base. Of two mistakes the first is named.
    Case const cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"/c/a", "/c/b"}, "unknown option '/c/b'"},
        {{"--host-root"}, "--host-root needs a folder"},
        {{"-pref"}, "-pref needs an engine path"},
        {{"--host-root", ""}, "--host-root needs a folder"},
        {{"-pref", ""}, "-pref needs an engine path"},
        {{"--port-base"}, "--port-base needs a port from 0 to 65533"},
        {{"--port-base", "65534"}, "--port-base needs a port from 0 to 65533"},
        {{"--port-base", "99999999999"}, "--port-base needs a port from 0 to 65533"},
        {{"--port-base", "12a"}, "--port-base needs a port from 0 to 65533"},
        {{"--port-base", ""}, "--port-base needs a port from 0 to 65533"},
        {{"--port-base", "-1"}, "--port-base needs a port from 0 to 65533"},
        {{"--bogus", "--other"}, "unknown option '--bogus'"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Parse(c.args).usageError, c.error) << c.args.front();
}

TEST(LaunchOptionsTest, TheTraceIsLoggedByDefaultAndShownWithVerbose) {
    // Looks for key, value and kind together, in any position, so a setting of the right value but
    // the wrong kind does not pass.
    auto has = [](std::vector<CfgLaunchSetting> const& settings, char const* key, char const* value,
                  CfgLaunchSetting::Kind kind) {
        for (CfgLaunchSetting const& s : settings)
            if (s.key == key && s.value == value && s.kind == kind)
                return true;
        return false;
    };
    std::vector<CfgLaunchSetting> const quiet = LaunchSettings(Parse({}));
    EXPECT_EQ(quiet.size(), 1u);
    EXPECT_TRUE(has(quiet, "DPrintfLogging", "True", CfgLaunchSetting::kDefault));
    std::vector<CfgLaunchSetting> const verbose = LaunchSettings(Parse({"--verbose"}));
    EXPECT_TRUE(has(verbose, "debugging", "True", CfgLaunchSetting::kOverride));
    // The key that is a mere default without options becomes an override with --verbose.
    EXPECT_TRUE(has(verbose, "DPrintfLogging", "True", CfgLaunchSetting::kOverride));
    std::vector<CfgLaunchSetting> const ports = LaunchSettings(Parse({"--port-base", "4000"}));
    EXPECT_TRUE(has(ports, "server.tcp.port", "4000", CfgLaunchSetting::kOverride));
    EXPECT_TRUE(has(ports, "WebServer.Port", "4001", CfgLaunchSetting::kOverride));
    EXPECT_TRUE(has(ports, "RT_FPProtocol.Port", "4002", CfgLaunchSetting::kOverride));
    // Base 4000 gives 4000, 4001 and 4002, but 0 is not counted up: the web server gets 0, not 1.
    EXPECT_TRUE(has(LaunchSettings(Parse({"--port-base", "0"})), "WebServer.Port", "0", CfgLaunchSetting::kOverride));
}

TEST(LaunchOptionsTest, APortBaseOfZeroLetsTheSystemChooseEachPort) {
    ServerPorts const zero = PortsFromBase(0);
    EXPECT_EQ(zero.viServer, 0);
    EXPECT_EQ(zero.webServer, 0);
    EXPECT_EQ(zero.hostTarget, 0);
    // The highest base: 65533 + 2 = 65535, the last port 16 bits can hold.
    ServerPorts const top = PortsFromBase(65533);
    EXPECT_EQ(top.viServer, 65533);
    EXPECT_EQ(top.webServer, 65534);
    EXPECT_EQ(top.hostTarget, 65535);
}

TEST(LaunchOptionsTest, TheUsageNamesEveryOption) {
    // The list is kept by hand, so a new option is checked only once it is added here.
    for (char const* option : {"--help", "--version", "--host-root DIR", "--verbose", "--port-base N",
                               "--trace-startup", "--track-leaks", "--list-unwired", "--set-target-password", "-pref FILE"})
        EXPECT_NE(std::string(kLaunchUsage).find(option), std::string::npos) << option;
}

}  // namespace ZB_FILE_LOCAL
