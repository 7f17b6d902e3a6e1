// The one line on standard error that a zbrt which cannot start (or run)
// ends with, naming what failed and how to mend it, and its exit status.
#pragma once

#include <cstdint>
#include <string>

#include "manager/report/MgErr.h"

inline constexpr int kSetUpStatus = 2;    // a usage or set-up error
inline constexpr int kFailureStatus = 1;  // a failure of the engine

struct LaunchFailure {
    int status;
    std::string line;  // after "zbrt: ", without the line break
};

LaunchFailure UsageFailure(std::string const& what);
LaunchFailure NoEngineResources(std::string const& resource, std::string const& root);
LaunchFailure UnopenedEngineResources(std::string const& resource, std::string const& root, MgErr err);
LaunchFailure ForeignEngineResources(std::string const& resource, std::string const& root);
LaunchFailure NoTemporaryFolder(std::string const& folder, std::string const& root);
// hostErr: the host's error number.
LaunchFailure UnreadableConfiguration(std::string const& file, std::string const& root, int hostErr);
LaunchFailure UnwritableHostRoot(std::string const& root, int hostErr);
// server: its name as the console calls it ("VI server", ...).
LaunchFailure ServerPortUnavailable(char const* server, uint32_t port, MgErr err);
LaunchFailure AutoLaunchVIFailed(std::string const& vi, MgErr err, std::string const& file, std::string const& root);
LaunchFailure StartupStepFailed(char const* step, MgErr err, std::string const& root);
LaunchFailure EngineDidNotStart(std::string const& root);
LaunchFailure NoSignalThread();
LaunchFailure QuitNotPosted(MgErr err);
LaunchFailure QuitRefusedByEngine();
LaunchFailure NoRefusedQuitWatch(MgErr err);
