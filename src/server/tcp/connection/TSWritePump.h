// The socket completions of VI-server connections and the write pump:
// queued packets leave one at a time in queue order; every socket call
// carries the connection's cookie, so a completion for a connection that is
// gone is dropped.
#pragma once

#include <cstdint>
#include <functional>

#include "manager/net/TCPConnections.h"
#include "manager/report/MgErr.h"
#include "server/net/TSConnWriteQueElm.h"

class ConnInfo;
class TCPServerPacket;

// 1 when no connection has the event's cookie, else 0.
int32_t TSReadCallback(NCEvt* evt, MagicCookie_t socket);
int32_t TSWriteCallback(NCEvt* evt, MagicCookie_t socket);

MgErr TSStartWriteIfIdle(ConnInfo* conn);
MgErr TSStartNextWrite(ConnInfo* conn);
// The end of the current write; err stops the pump (and is kept for the
// connection's close).
MgErr TSWriteDone(ConnInfo* conn, MgErr err);

// A message without a body: 66 on a closing or unconnected connection.
MgErr TSSendMessage(ConnInfo* conn, uint32_t id, uint32_t uniqueId, TSWrittenProc written);
// A message whose header carries err and whose body is the Pascal string
// detail (none when null).
MgErr TSSendErrorReply(ConnInfo* conn, uint32_t id, uint32_t uniqueId, int32_t err, unsigned char const* detail);
// Both in one: the error, the detail and the written procedure.
MgErr TSQueueMessage(ConnInfo* conn, uint32_t id, uint32_t uniqueId, int32_t err, unsigned char const* detail,
                     TSWrittenProc written);
// A written packet queued: 66 on a closing or unconnected connection.
MgErr TSQueuePacket(ConnInfo* conn, TCPServerPacket& packet);
// A reply of error 0 whose body body(writing) puts after the header in both
// passes of packet; the allocation's error, or TSQueuePacket's.
MgErr TSSendReply(ConnInfo* conn, TCPServerPacket& packet, uint32_t id, uint32_t uniqueId,
                  std::function<void(bool writing)> const& body);
// The written procedure of a goodbye or a refusal: closes with error 1.
void TSHandleConnClose(Connection* conn, void*, int32_t);
