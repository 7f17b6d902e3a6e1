// Synchronous calls to the host: a message already queued with RTSendMsg
// waits in one of its connection's four slots for the answer, which the
// command dispatch hands to ReceivedAck.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "server/net/MsgInfo.h"

class RTConnection;
class RTProtocol;
class ZBContext;

// The default of "RTTarget.SyncCallTimeoutSecs".
inline constexpr int32_t kRTDefaultSyncCallTimeoutSecs = 120;

// "RTTarget.SyncCallTimeoutSecs" in milliseconds; 0 when it is 0 (no time-out).
int32_t RTSyncCallTimeoutMs();

// Set for the length of the command dispatch.
extern int32_t gInCommandAction;

struct SyncCallParam {
    RTProtocol* protocol;
    int32_t slot;
};

// Waits for the answer awaitedOpCode to msg: 0 (*answerErr the answer's
// error word), 56 on a close or when the host is silent for the time-out,
// 66 without a protocol or connection and inside the command dispatch, 1
// when every slot is taken.
MgErr MakeSyncCallEx(ZBContext* context, MsgInfo* msg, uint32_t awaitedOpCode, MgErr* answerErr, uint32_t flags,
                     uint32_t resultSize, void* result);
MgErr MakeSyncCall(ZBContext* context, MsgInfo* msg, uint32_t awaitedOpCode, MgErr* answerErr, uint32_t resultSize,
                   void* result);
// The same for a protocol given directly.
MgErr MakeProtocolSyncCall(RTProtocol* protocol, MsgInfo* msg, uint32_t awaitedOpCode, MgErr* answerErr,
                           uint32_t flags, uint32_t resultSize, void* result);
MgErr SyncCallIsReturned(SyncCallParam* param, int32_t* done);
// Completes the slot that the received message answers.
void ReceivedAck(RTConnection* conn);
