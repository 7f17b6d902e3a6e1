// Calls of a VI in another engine through its local proxy callee: the
// call's inputs go out as a call request on the proxy's connection, and
// its reply (or the connection's end) resumes the waiting caller with the
// outputs and the error in the call's cluster.
//
// Threads: the proxy and its connection change only on the user-interface
// thread. A call started on an execution thread is posted there; when it
// cannot be sent, the caller is resumed with the error from there.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"

class ClientConnection;
class ProxyCalleeAsyncRef;
struct DSHeader;
struct ParamTable;

// Starts the call of the proxy callee's data space ds through the local VI
// reference: 0 when it is on its way (the caller waits); otherwise, on the
// user-interface thread, 66 without a usable connection (1130 while it is
// unresponsive), 1026 for a reference that does not resolve, 2 when memory
// is short, or the send's error, and nothing is left waiting.
MgErr TSStartRemoteVICall(VIReference_t ref, DSHeader* ds);
// Writes and queues the call request (4) for the remote reference: per
// connector the size, then for a wanted input its type, datum and pad; a
// wanted output has size 1, an unwired connector size 0.
MgErr SendCallPacket(ClientConnection* conn, VIReference_t ref, uint32_t remoteRef, ProxyCalleeAsyncRef* async,
                     ParamTable const* table);
// The call's completion: the caller resumes with the call's error and text.
void RemoteVICallCallback(ProxyCalleeAsyncRef* async, void* conn);
// Ends the remote call of the reference's data space: the pending call is
// taken off (and with unlink also off its application's list and deleted),
// the error and text stored in the call's cluster and the caller's element
// put back on its run queue. An unknown reference is only logged.
void FinishPxCallee(VIReference_t ref, int32_t err, unsigned char const* errText, int32_t unlink);
