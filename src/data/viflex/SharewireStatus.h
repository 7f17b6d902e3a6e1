// The status codes of the in-house interfaces as engine error codes. The
// data-connection run time will own this; until it is built the variant's
// exchange code keeps the least of it here.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

// 0 and other non-negative statuses stay as they are; the failure statuses
// of the interfaces map to their error codes, any other negative one to 42.
MgErr SharewireStatusToMgErr(int32_t status);
