/*
 * Runs start-up steps through RunWatchedStep, which looks a step up by name in kStepChecks and
 * lets the matching check turn the step's result, or the state the step left behind, into a
 * LaunchFailure. The first failure is kept in s_failure, and the next step marked kStops then
 * answers an error even if it succeeded. ForgetLaunchFailure has to come before another start-up,
 * or the old failure would stop that one too. CheckAutoLaunchedVIs stands apart: it reads the
 * auto-launch failures and records nothing.
 */
#include "app/launcher/StartupWatch.h"

#include <cstring>
#include <mutex>

#include "app/launcher/SetupChecks.h"
#include "context/app/HierarchyOpen.h"
#include "context/app/ZBContext.h"
#include "editor/appres/AppResFiles.h"
#include "editor/autolaunch/AutoLaunchVIs.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "server/remote/connections/RTListener.h"
#include "server/tcp/server/TSServerStart.h"
#include "server/web/WebServer.h"

namespace {

// What a step that could stop the start-up answers when it succeeded after
// a set-up error: the start-up stops there.
constexpr MgErr kSetUpErrorFound = bogusError;

// Guards s_failure; readers get a copy, so nothing refers to it once the lock is released.
std::mutex s_mutex;
std::optional<LaunchFailure> s_failure;

std::string ResourceFile() {
    AutoPath path(FEmptyPath(nullptr));
    // Falls back to the bare file name when no path can be had, so that the message still names a
    // file.
    if (!path.Get() || AppResourcePath(path.Get()) != mgNoErr)
        return kAppResFileName;
    return PathTextString(path.Get());
}

std::optional<LaunchFailure> CheckResources(MgErr err) {
    if (err == fnfErr)
        return NoEngineResources(ResourceFile(), ShownHostRoot());
    if (err)
        return UnopenedEngineResources(ResourceFile(), ShownHostRoot(), err);
    return std::nullopt;
}

std::optional<LaunchFailure> CheckResourceVersion(MgErr err) {
    if (err)
        return ForeignEngineResources(ResourceFile(), ShownHostRoot());
    return std::nullopt;
}

// InitAppPaths answers 7 for a temporary folder that is not there.
std::optional<LaunchFailure> CheckTemporaryFolder(MgErr err) {
    if (err != fnfErr)
        return std::nullopt;
    std::string const folder = gZBConfigSettings.tempDir ? PathTextString(gZBConfigSettings.tempDir) : "";
    return NoTemporaryFolder(folder.empty() ? "/c/tmp" : folder, ShownHostRoot());
}

// The step's result goes unnamed in this check and the next two: the state of the server itself
// decides.
std::optional<LaunchFailure> CheckHostTargetListener(MgErr) {
    ZBContext* const main = gMyComputerZBContext;
    RTListenerFailure const failure = RTListenerFailureOf(main ? main->GetRTProtocol() : nullptr);
    if (failure.error)
        return ServerPortUnavailable("host-target listener", failure.port, failure.error);
    return std::nullopt;
}

// A server that is switched off, or that has a bound port, is no failure even if an old start
// error is still set.
std::optional<LaunchFailure> CheckWebServer(MgErr) {
    if (gWeb.settings.enabled && !WebServerBoundPort() && gWeb.lastStartError)
        return ServerPortUnavailable("web server", WebServerPortInUse(), gWeb.lastStartError);
    return std::nullopt;
}

std::optional<LaunchFailure> CheckVIServer(MgErr) {
    ZBContext* const main = gMyComputerZBContext;
    if (main && main->Config().tcpServerEnabled && !TSGetServerStatus(main, nullptr) && main->Listener().lastError)
        return ServerPortUnavailable("VI server", TSGetServerPort(main), main->Listener().lastError);
    return std::nullopt;
}

struct StepCheck {
    char const* step;
    std::optional<LaunchFailure> (*check)(MgErr result);
};

// The names are compared with strcmp, so a step renamed elsewhere silently loses its check.
constexpr StepCheck kStepChecks[] = {
    {"OpenAppResourceFiles", CheckResources},     {"InitAppPaths", CheckTemporaryFolder},
    {"CheckResourceFileVersion", CheckResourceVersion}, {"InitZBContexts", CheckHostTargetListener},
    {"InitWebServer", CheckWebServer},            {"InitTCPServer", CheckVIServer},
};

}  // namespace

MgErr RunWatchedStep(int32_t, InitAppStep const& step) {
    MgErr err = step.run();
    // The check comes before the general report below, and the first failure recorded stays. So
    // fnfErr from OpenAppResourceFiles is kept as NoEngineResources, and StartupStepFailed cannot
    // replace it.
    for (StepCheck const& check : kStepChecks)
        if (std::strcmp(check.step, step.name) == 0)
            if (std::optional<LaunchFailure> const failure = check.check(err))
                NoteLaunchFailure(*failure);
    // Other steps keep their own result even when a check has just recorded a failure; that
    // failure waits for the next kStops step.
    if (step.failure != InitStepFailure::kStops)
        return err;
    if (err)
        NoteLaunchFailure(StartupStepFailed(step.name, err, ShownHostRoot()));
    else if (FoundLaunchFailure())
        err = kSetUpErrorFound;
    return err;
}

void WatchStartup() {
    SetStartupStepRunners(RunWatchedStep, nullptr);
}

std::optional<LaunchFailure> FoundLaunchFailure() {
    std::lock_guard<std::mutex> hold(s_mutex);
    return s_failure;
}

void NoteLaunchFailure(LaunchFailure const& failure) {
    std::lock_guard<std::mutex> hold(s_mutex);
    if (!s_failure)
        s_failure = failure;
}

void ForgetLaunchFailure() {
    std::lock_guard<std::mutex> hold(s_mutex);
    s_failure.reset();
}

std::optional<LaunchFailure> CheckAutoLaunchedVIs(char const* prefFile) {
    std::vector<AutoLaunchFailure> const failures = AutoLaunchFailures();
    if (failures.empty())
        return std::nullopt;
    return AutoLaunchVIFailed(failures.front().path, failures.front().err, ConfigurationFile(prefFile),
                              ShownHostRoot());
}
