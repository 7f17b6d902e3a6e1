// The request that opens a VI reference on the other engine, by qualified
// name or by path.
#pragma once

#include <cstdint>
#include <string>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class CPStrList;
class ClientConnection;
class TCPServerPacket;
struct Path_t;

// Queues the request (message 3) whose reply finishes the waiting open
// that uniqueId names: the options, the path (its flat size and bytes) or,
// without one, the name joined with ':', the type (none: a zero word) and
// the password (none: 0). The packet's or the queueing's error.
// The name's parts joined with ':'.
std::string JoinedName(CPStrList const& name);
// The text as a long string (its int32 length, then its bytes).
int32_t PutLongText(TCPServerPacket& packet, std::string const& text);

MgErr SendGetVIRefRequest(ClientConnection* conn, CPStrList const& name, Path_t** path, TDR const* type,
                          uint32_t options, LStr** password, uint32_t uniqueId);
