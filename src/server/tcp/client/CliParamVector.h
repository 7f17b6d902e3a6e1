// The client's writer of property and method requests: the parameter
// vector laid out for the peer's protocol version, sent on a client
// connection or handed out as a flat body.
#pragma once

#include <cstdint>

#include "context/app/TargetRefRequests.h"
#include "manager/report/MgErr.h"
#include "server/tcp/message/TCPServerPacket.h"

class ClientConnection;

enum CliVectorKind : int32_t { kCliPropVector = 0, kCliMethodCall = 1 };

// Writes a whole request (the header unless msgId is 0x7FFFFFFF) into the
// packet in two passes; options, when given, ends a property vector. 0, or
// the error of SetNParams or AllocatePacket.
MgErr CliFlattenParamVector(int32_t peerVersion, int32_t kind, TCPServerParamPacket& packet, uint32_t ref,
                            int32_t classId, int32_t selector, uint32_t methodId, uint32_t n,
                            ZBObjParamRec const* params, uint32_t const* options, uint32_t msgId, uint32_t uniqueId);

// Writes the request for the connection's peer (version 11 without one) and
// queues it: the first error.
MgErr SendParamVectorRequest(ClientConnection* conn, int32_t kind, int32_t classId, int32_t selector,
                             uint32_t methodId, uint32_t n, ZBObjParamRec const* params, uint32_t uniqueId,
                             uint32_t msgId, uint32_t ref, uint32_t const* options);

// The body alone, for the peer of the connection connCookie names (version
// 11 when none); the caller owns *buffer. On failure null, 0 and the error.
MgErr SendAttrVectorPacket(unsigned char** buffer, int32_t* size, uint32_t ref, int32_t kind, int32_t classId,
                           int32_t selector, uint32_t methodId, uint32_t n, ZBObjParamRec const* params,
                           uint32_t const* options, uint32_t connCookie);
