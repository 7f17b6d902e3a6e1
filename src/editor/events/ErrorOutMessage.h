// The run-time error dialog of a VI (internal message 42): the default
// error-handler VI or the standard dialog VI may be asked what to do; the
// element goes back to its run queue in every case.
#pragma once

#include "manager/report/MgErr.h"

struct QElement;

void HandleErrorOutMessage(QElement* element, MgErr error, void* extraHandle, void* errorCluster);
