// The one line each way zbrt fails to start ends with, and its status.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "app/launcher/LaunchFailures.h"
#include "editor/base/AppInfo.h"
#include "manager/net/TCPConnections.h"

namespace ZB_FILE_LOCAL {

// Each builder of a launch failure is called with fixed arguments, and its whole line and exit
// status are compared with literal text. The table shows the split of the statuses: 2 where the
// user can mend the command line, a file, a folder, a port or a setting, 1 where the engine, its
// signal thread or the quit request fails. Some builders choose their words by the error code, so
// they appear once for each wording.
TEST(LaunchFailuresTest, EachNamesItsCauseAndTheMend) {
    struct Case {
        LaunchFailure failure;
        int status;
        // A string rather than a literal, since one expected line is joined at run time with the
        // version text.
        std::string line;
    };
    std::string const res = "/c/ql-rt/system/rtapp.rsc";
    // The same error can need different lines: mgArgErr with "vis/a.vi" blames the relative path,
    // with "/c/vis/a.vi" it reports a failed load with error 1. Likewise a port whose address is
    // in use says so without a number, while another error is printed as its number, such as 54.
    // For errno values the system's own message text is expected.
    Case const cases[] = {
        {UsageFailure("unknown option '-x'"), 2, "unknown option '-x'; zbrt --help lists the options"},
        {NoEngineResources(res, "/r"), 2,
         "no engine resources: /c/ql-rt/system/rtapp.rsc not found under /r; scripts/run.sh --host-root /r lays "
         "out a default root"},
        {UnopenedEngineResources(res, "/r", 13), 2,
         "engine resources /c/ql-rt/system/rtapp.rsc under /r cannot be opened (error 13); lay out the rtapp.rsc "
         "of this build there"},
        {ForeignEngineResources(res, "/r"), 2,
         "engine resources /c/ql-rt/system/rtapp.rsc under /r are not those of zbrt " + std::string(gZBVersionStr) +
             "; lay out the rtapp.rsc of this build there"},
        {NoTemporaryFolder("/c/tmp", "/r"), 2,
         "no temporary folder: /c/tmp not found under /r (the debug log goes there); mkdir -p /r/c/tmp"},
        {UnreadableConfiguration("/c/ql-rt.ini", "/r", EACCES), 2,
         "configuration /c/ql-rt.ini under /r cannot be read: Permission denied; make it readable or name another "
         "with -pref FILE"},
        {UnwritableHostRoot("/r", EROFS), 2,
         "host root /r cannot be written: Read-only file system; name a folder you may write with --host-root DIR"},
        {ServerPortUnavailable("VI server", 3363, ncAddrInUseErr), 2,
         "VI server port 3363 in use (--port-base N moves the servers)"},
        {ServerPortUnavailable("web server", 80, ncBadAddressErr), 2,
         "web server port 80 cannot be opened, error 54 (--port-base N moves the servers)"},
        {AutoLaunchVIFailed("/c/vis/a.vi", fnfErr, "/c/ql-rt.ini", "/r"), 2,
         "auto-launch VI /c/vis/a.vi not found under /r; fix \"AutoLaunchVIs\" in /c/ql-rt.ini"},
        {AutoLaunchVIFailed("vis/a.vi", mgArgErr, "/c/x.ini", "/r"), 2,
         "auto-launch VI vis/a.vi is no absolute engine path; fix \"AutoLaunchVIs\" in /c/x.ini"},
        // The load of an absolute path can fail with 1 as well.
        {AutoLaunchVIFailed("/c/vis/a.vi", mgArgErr, "/c/ql-rt.ini", "/r"), 2,
         "auto-launch VI /c/vis/a.vi cannot be loaded (error 1); fix \"AutoLaunchVIs\" in /c/ql-rt.ini"},
        {AutoLaunchVIFailed("/c/vis/a.vi", 1124, "/c/ql-rt.ini", "/r"), 2,
         "auto-launch VI /c/vis/a.vi cannot be loaded (error 1124); fix \"AutoLaunchVIs\" in /c/ql-rt.ini"},
        {StartupStepFailed("InitTDTable", 2, "/r"), 1,
         "the start-up failed at InitTDTable (error 2); the debug log in /r/c/tmp tells more"},
        {EngineDidNotStart("/r"), 1, "the engine did not start; the debug log in /r/c/tmp tells more"},
        {NoSignalThread(), 1, "the signal thread could not be started"},
        {QuitNotPosted(mFullErr), 1,
         "the quit request could not be posted (error 2); a later SIGINT or SIGTERM tries again"},
    };
    // The checks are not fatal, so one wrong line does not hide those after it.
    for (Case const& c : cases) {
        EXPECT_EQ(c.failure.line, c.line);
        EXPECT_EQ(c.failure.status, c.status) << c.line;
        // Guards the table too: a line break added to both the builder and the expected text would
        // pass the comparison above.
        EXPECT_EQ(c.failure.line.find('\n'), std::string::npos) << c.line;
    }
}

}  // namespace ZB_FILE_LOCAL
