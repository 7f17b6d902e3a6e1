#include "app/launcher/LaunchFailures.h"

#include <cstring>

#include "editor/base/AppInfo.h"
#include "manager/net/TCPConnections.h"

namespace {

constexpr char kLayOut[] = "lay out the rtapp.rsc of this build there";
constexpr char kMovePorts[] = "(--port-base N moves the servers)";

std::string ErrorText(MgErr err) {
    return "error " + std::to_string(err);
}

std::string DebugLogHint(std::string const& root) {
    return "the debug log in " + root + "/c/tmp tells more";
}

}  // namespace

LaunchFailure UsageFailure(std::string const& what) {
    return {kSetUpStatus, what + "; zbrt --help lists the options"};
}

LaunchFailure NoEngineResources(std::string const& resource, std::string const& root) {
    return {kSetUpStatus, "no engine resources: " + resource + " not found under " + root +
                              "; scripts/run.sh --host-root " + root + " lays out a default root"};
}

LaunchFailure UnopenedEngineResources(std::string const& resource, std::string const& root, MgErr err) {
    return {kSetUpStatus, "engine resources " + resource + " under " + root + " cannot be opened (" +
                              ErrorText(err) + "); " + kLayOut};
}

LaunchFailure ForeignEngineResources(std::string const& resource, std::string const& root) {
    return {kSetUpStatus, "engine resources " + resource + " under " + root + " are not those of zbrt " +
                              gZBVersionStr + "; " + kLayOut};
}

LaunchFailure NoTemporaryFolder(std::string const& folder, std::string const& root) {
    return {kSetUpStatus, "no temporary folder: " + folder + " not found under " + root +
                              " (the debug log goes there); mkdir -p " + root + folder};
}

LaunchFailure UnreadableConfiguration(std::string const& file, std::string const& root, int hostErr) {
    return {kSetUpStatus, "configuration " + file + " under " + root + " cannot be read: " +
                              std::strerror(hostErr) + "; make it readable or name another with -pref FILE"};
}

LaunchFailure UnwritableHostRoot(std::string const& root, int hostErr) {
    return {kSetUpStatus, "host root " + root + " cannot be written: " + std::strerror(hostErr) +
                              "; name a folder you may write with --host-root DIR"};
}

LaunchFailure ServerPortUnavailable(char const* server, uint32_t port, MgErr err) {
    std::string const what = std::string(server) + " port " + std::to_string(port);
    if (err == ncAddrInUseErr)
        return {kSetUpStatus, what + " in use " + kMovePorts};
    return {kSetUpStatus, what + " cannot be opened, " + ErrorText(err) + " " + kMovePorts};
}

LaunchFailure AutoLaunchVIFailed(std::string const& vi, MgErr err, std::string const& file, std::string const& root) {
    std::string const fix = "; fix \"AutoLaunchVIs\" in " + file;
    if (err == fnfErr)
        return {kSetUpStatus, "auto-launch VI " + vi + " not found under " + root + fix};
    // The open refuses a relative path with 1, which a load can give too.
    if (err == mgArgErr && vi.rfind('/', 0) != 0)
        return {kSetUpStatus, "auto-launch VI " + vi + " is no absolute engine path" + fix};
    return {kSetUpStatus, "auto-launch VI " + vi + " cannot be loaded (" + ErrorText(err) + ")" + fix};
}

LaunchFailure StartupStepFailed(char const* step, MgErr err, std::string const& root) {
    return {kFailureStatus,
            std::string("the start-up failed at ") + step + " (" + ErrorText(err) + "); " + DebugLogHint(root)};
}

LaunchFailure EngineDidNotStart(std::string const& root) {
    return {kFailureStatus, "the engine did not start; " + DebugLogHint(root)};
}

LaunchFailure NoSignalThread() {
    return {kFailureStatus, "the signal thread could not be started"};
}

LaunchFailure QuitNotPosted(MgErr err) {
    return {kFailureStatus, "the quit request could not be posted (" + ErrorText(err) +
                                "); a later SIGINT or SIGTERM tries again"};
}

LaunchFailure QuitRefusedByEngine() {
    return {kFailureStatus, "the engine refused to quit (a VI would not close); a later SIGINT or SIGTERM tries again"};
}

LaunchFailure NoRefusedQuitWatch(MgErr err) {
    return {kFailureStatus, "a refused quit cannot be watched for (" + ErrorText(err) +
                                "); after one, only SIGKILL stops the engine"};
}
