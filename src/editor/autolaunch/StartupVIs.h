// The VIs the configuration names for opening at start-up when no start-up
// application runs, and the context that menu commands act in.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class ZBContext;

// Opens the paths of "RTTarget.StartupVIs" in order into the local machine's
// context with the flags; nothing while the start-up application is enabled.
// 0.
MgErr OpenStartupVIs(int32_t flags);

// The context the unknown-context designation names.
ZBContext* GetContextForCommand();

// Installs both into the main event services, the remote-debug check of the
// start-up VIs' clean-up and the loader's status lines.
void InstallStartupVIServices();
