// The request that opens a VI reference on the other engine, by qualified
// name or by path.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class CPStrList;
class ClientConnection;
struct Path_t;

// Queues the request (message 3) whose reply finishes the waiting open
// that uniqueId names: the options, the path (its flat size and bytes) or,
// without one, the name joined with ':', the type (none: a zero word) and
// the password (none: 0). The packet's or the queueing's error.
MgErr SendGetVIRefRequest(ClientConnection* conn, CPStrList const& name, Path_t** path, TDR const* type,
                          uint32_t options, LStr** password, uint32_t uniqueId);
