// The failure statuses of the in-house interfaces and the data-connection
// library as engine error codes: the one table, read by the VI flex-data
// exchange and by the data-connection run time.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

// The code of a failure status of the table; false (code untouched) for any
// other status.
bool SharewireStatusCode(int32_t status, MgErr* code);

// 0 and other non-negative statuses stay as they are; the table's statuses
// map to their codes, any other negative one to 42.
MgErr SharewireStatusToMgErr(int32_t status);
