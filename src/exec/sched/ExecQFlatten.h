// A queue's elements as the host-target protocol lists them.
#pragma once

#include "manager/app/ZBCodeABI.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

// Appends to the string, for each element from level 0 up and front to
// back, three int32 flattened as the built-in int32 type: its index and the
// two debugger words of its highlight entry (0, 0 without a table). 1 for a
// null string handle, 2 when memory fails.
MgErr FlattenExecQ(ExecQ const* queue, LStrHandle string);
