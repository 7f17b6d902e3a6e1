// The request for another instance of a busy subroutine VI, for call sites
// that allow one. Nothing makes such instances yet: without a procedure the
// request answers none.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/HookCensus.h"

// The instance that serves the caller instead of the busy callee; 0 for none.
using RequestVIInstanceFn = int32_t (*)(QElement* caller, VIEntry* callee);

void SetRequestVIInstance(RequestVIInstanceFn fn);
// 0 while no procedure is installed.
int32_t RequestVIInstance(QElement* caller, VIEntry* callee);
