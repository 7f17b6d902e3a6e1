// Event callback VIs as the oracle calls them, on the posting thread with
// no oracle lock held. Callback VIs are not run yet: the call delivers
// nothing, reports that once, and answers 53.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "objmgr/core/AbstractEvent.h"
#include "typedesc/core/descriptor/TDHandles.h"

struct VIENTRYPOINT;

MgErr CallEventCallbackVI(int32_t queue, EventPtr const& event, uint32_t ref, VIENTRYPOINT* callback,
                          TDR const& paramType, void* paramData);
