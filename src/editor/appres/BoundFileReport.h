// The report of how opening the built application went, for the error log
// the host fetches: a hook the host-target side installs at start-up.
// Without it nothing is reported.
#pragma once

#include <atomic>

#include "manager/report/MgErr.h"

using BoundAppOpenReport = void (*)(MgErr result);
inline std::atomic<BoundAppOpenReport> gBoundAppOpenReport{nullptr};
