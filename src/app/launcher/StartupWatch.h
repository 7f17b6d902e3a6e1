// zbrt's watch over the engine's start-up. After the steps that reveal a
// set-up error (no engine resources or foreign ones, no temporary folder, a
// server that cannot listen) it records the first one and fails the next
// step that can stop the start-up, so that no VI runs; a step that stops it
// for another reason is recorded as the failure of that step. What the
// start-up leaves for later (the auto-launched VIs) is checked once it ends.
#pragma once

#include <optional>

#include "app/launcher/LaunchFailures.h"
#include "editor/StartupSteps.h"

// Runs the start-up's steps under the watch from now on.
void WatchStartup();
// The step runner WatchStartup installs.
MgErr RunWatchedStep(int32_t number, InitAppStep const& step);
// The first failure recorded, if any.
std::optional<LaunchFailure> FoundLaunchFailure();
// Records a failure unless one is recorded already.
void NoteLaunchFailure(LaunchFailure const& failure);
// Forgets the failure recorded, before another start-up.
void ForgetLaunchFailure();
// The first VI tried of "AutoLaunchVIs" that did not open: the list opens
// from its last entry, so of several that fail it is the one listed last.
// prefFile names the configuration file (the default one when null).
std::optional<LaunchFailure> CheckAutoLaunchedVIs(char const* prefFile);
