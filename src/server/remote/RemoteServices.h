// The host-target protocol's services to the layers below: installed by the
// engine's start-up.
#pragma once

#include "manager/report/HookCensus.h"

void InstallRemoteServices();

// The entries of the protocol's own hook tables that no layer has filled,
// as "RTActionHooks.entry", "RTChannelHooks.entry",
// "RTTargetStartupHooks.entry" and "RTBuildHooks.entry".
HookNames EmptyRemoteHooks();
