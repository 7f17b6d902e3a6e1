// Moving host-target messages: describing and queueing them, the write loop,
// the greeting, header and tail reads, acknowledgements posted from
// execution threads, and the orderly close. State changes run on the
// user-interface thread.
#pragma once

#include <cstdint>

#include "context/execbehavior/RTOpCodes.h"
#include "manager/net/TCPConnections.h"
#include "manager/report/MgErr.h"
#include "server/net/MsgInfo.h"

class RTConnection;
class RTProtocol;
class VirtualInstrument;
class ZBContext;

// The default of "RTTarget.MaxTailBytes" and "RTTarget.MaxQueuedMessages".
inline constexpr int32_t kRTDefaultMaxTailBytes = 64 << 20;
inline constexpr int32_t kRTDefaultMaxQueuedMessages = 10000;
// The default of "RT_FPProtocol.GreetingTimeoutMs": how long an accepted
// host may take to greet before it is closed and its slot freed.
inline constexpr int32_t kRTDefaultGreetingTimeoutMs = 10000;
// The milliseconds between a written disconnect and the close.
inline constexpr int32_t kRTCloseDelayMs = 55;

// The socket calls of host-target connections, in one table so that a test
// or fuzz target can run them over a stream of its own.
struct RTSocketCalls {
    MgErr (*read)(MagicCookie_t conn, void* buffer, int32_t* count, int32_t timeout, NCCompletionProc proc,
                  uintptr_t arg, int32_t mode) = NCRead2;
    MgErr (*write)(MagicCookie_t conn, void const* buffer, int32_t* count, int32_t timeout, NCCompletionProc proc,
                   uintptr_t arg) = NCWrite2;
    MgErr (*close)(MagicCookie_t conn) = NCClose;
};

RTSocketCalls& GetRTSocketCalls();
// Closes the connection's socket, forgotten first: the completions that the
// close runs find no connection of theirs.
MgErr RTCloseSocket(RTConnection* conn);

// Set once at application shutdown.
extern int32_t gNCShMemQuiting;

// Fills msg for the op-code (protocol: the context's by default; connection:
// the protocol's live one); without a protocol nothing is done.
void InitMsgInfo(ZBContext* context, MsgInfo* msg, uint32_t opCode, void* linkObj, RTProtocol* protocol,
                 RTConnection* conn);
void MsgInfoSetTail(MsgInfo* msg, DSHandle tail, uint32_t flags);
MgErr MsgInfoFreeTail(MsgInfo* msg);

// Queues msg on the connection (the protocol's live one by default). Past
// "RTTarget.MaxQueuedMessages", or without memory, the connection refuses
// every further message and is closed from the event loop.
MgErr RTSendMsg(RTProtocol* protocol, MsgInfo* msg, RTConnection* conn);
// Writes what can be written on the protocol's connection.
void RTWritePending(RTProtocol* protocol);
void RTProcessPendingWrites();
bool RTAnyPendingWrite();

MgErr StartHeaderRead(RTProtocol* protocol);
// The protocol's live connection, when socket is its socket (0: any).
RTConnection* RTLiveConnection(RTProtocol* protocol, MagicCookie_t socket = 0);
// The live connection of the context's protocol (of the VI's context) when
// it serves a host, else null.
RTConnection* RTServingConnection(ZBContext* context);
RTConnection* RTServingConnection(VirtualInstrument const* vi);
// Posts the event that starts the next header read (kind 15).
void RTPostNextRead(RTProtocol* protocol);
// The read step of a finished read (also the kind-17 event).
void RTReadDone(RTProtocol* protocol, MgErr err);

MgErr RTCloseConnection(RTProtocol* protocol, int32_t a = 0, int32_t b = 0);
MgErr RTProtocolDisconnect(RTProtocol* protocol, int32_t a, int32_t b);
// Disconnects the protocol of the context when it is valid; 1.
MgErr RTDisconnectContext(ZBContext* context);
MgErr RTProtocolShutdown(ZBContext* context);
MgErr IsConnectionClosed(RTProtocol* protocol, int32_t* closed);

// The target's answer to the greeting, written to the connection's socket;
// with closeAfter the connection is closed once the answer is written.
MgErr SendHail(RTProtocol* protocol, uint32_t viCount, uint32_t establishStatus, bool closeAfter = false);

// From any thread: the reply op-code is sent on the user-interface thread.
MgErr PostAckToHost(RTProtocol* protocol, void* linkObj, uint32_t hostChannel, uint32_t replyOpCode, MgErr error,
                    uint32_t answeredSeq, uint32_t result);
void RZBFinishWriteToFifoQue(RTProtocol* protocol, intptr_t opCode, intptr_t linkObj, intptr_t hostChannel,
                             intptr_t replyOpCode, intptr_t error, intptr_t answeredSeq, intptr_t result);

// The protocol wait loop: cond(param, &done) until done or an error; between
// calls the queued window events, this protocol's writes and the thread's
// occurrence handlers run, then 10 ms of sleep. 64 without a protocol, 56
// once the close error is set or timeoutMs (when > 0) has passed.
using RTWaitCondition = MgErr (*)(void* param, int32_t* done);
MgErr RTProtocolWait(RTProtocol* protocol, RTWaitCondition cond, void* param, int32_t timeoutMs);
// The same for the context's protocol, without a time-out: 64 when the
// context has none.
MgErr RTProtocolWait(ZBContext* context, RTWaitCondition cond, void* param);
