// What zbrt checks before it starts the engine: a host root it may write
// and a configuration file it can read.
#pragma once

#include <optional>
#include <string>

#include "app/launcher/LaunchFailures.h"

// The host root as the console names it.
std::string ShownHostRoot();
// The configuration file: prefFile, or the default one when null.
std::string ConfigurationFile(char const* prefFile);

// A root that is there but may not be written; a missing root is the
// resources' failure, found by the start-up.
std::optional<LaunchFailure> CheckHostRoot();
// A configuration file that is there but cannot be read.
std::optional<LaunchFailure> CheckConfigurationFile(char const* prefFile);
