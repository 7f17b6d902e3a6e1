// The reader of a remote VI call's reply: the outputs the call asked for go
// back into the call's parameter table. Each connector's size, type and
// value is checked against the connector pane and against what the call
// asked for before a byte is written; a value lands only in a slot laid
// out by the connector's own type.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"
#include "server/tcp/message/TCPPacketInflateHelper.h"
#include "typedesc/core/descriptor/TDHandles.h"

class ConnInfo;
class ZBContext;
struct ParamTable;
struct VIRef;
struct DSHeader;

// The outputs of a call over the connector pane (a function type) into
// the table's slots: per connector its size, for an output with a size its
// type and datum. 42 for a body that ends early, a size past the body, a
// type other than the connector's, or a value for a connector the call left
// unwired or without slot; the unflattener's error otherwise. Values for
// inputs are passed over.
MgErr CliReadVICallParams(TCPPacketInflateHelper& r, int32_t peerVersion, TDR const& pane, ParamTable* table,
                          ZBContext* context);
// The same over the connection's current body for the call of the VI
// reference whose data space is ds; refOut gets the reference's record. 1
// for a reference that does not resolve.
MgErr CliRcvVICallParams(ConnInfo* conn, VIReference_t viRef, DSHeader* ds, VIRef** refOut);
