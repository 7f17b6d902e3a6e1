/*
 * Tests the host root and the configuration file through the platform layer and turns an error
 * code into a LaunchFailure; an empty optional means there is nothing to report.
 */
#include "app/launcher/SetupChecks.h"

#include <cerrno>

#include "manager/config/ConfigAccess.h"
#include "platform/PlatformConfig.h"
#include "platform/PlatformFiles.h"

std::string ShownHostRoot() {
    std::string const root = PlatformHostRoot();
    return root.empty() ? "/" : root;
}

std::string ConfigurationFile(char const* prefFile) {
    return prefFile ? prefFile : kCfgDefaultPrefFile;
}

std::optional<LaunchFailure> CheckHostRoot() {
    PlatformFileStatus status;
    int err = PlatformGetStatus("/", &status);
    if (err == ENOENT)
        return std::nullopt;
    // A root that exists but is no directory becomes ENOTDIR, so it is reported just as an
    // unwritable one is.
    if (!err)
        err = status.isDirectory ? PlatformCheckWritable("/") : ENOTDIR;
    if (err)
        return UnwritableHostRoot(ShownHostRoot(), err);
    return std::nullopt;
}

std::optional<LaunchFailure> CheckConfigurationFile(char const* prefFile) {
    std::string const file = ConfigurationFile(prefFile);
    if (int const err = PlatformIniReadError(file))
        return UnreadableConfiguration(file, ShownHostRoot(), err);
    return std::nullopt;
}
