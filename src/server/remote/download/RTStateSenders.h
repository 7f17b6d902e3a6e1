// The notices that tell the host about one of its VIs or libraries: the
// VI's state (kOpVIStateInfo) and the close of a VI (kOpInstrumentClosed)
// or library (kOpZBLibClosed). Each is queued only while the object's
// context serves a live host and the object has a channel; the close
// notices carry the channel and then close it.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class DownLoadableLinkObj;
class RTConnection;
class VirtualInstrument;
class ZBLibrary;


// 1 for no VI; 0 when nothing is to be sent; else the queueing's result.
MgErr RTSendVIStateInfo(VirtualInstrument* vi);
// The close notice of the object's channel (op kOpInstrumentClosed or
// kOpZBLibClosed), queued before the channel is closed: 1 for no object.
MgErr RTSendObjectClosed(RTConnection* conn, DownLoadableLinkObj* obj, uint32_t opCode);

// An acknowledgement queued at once from the user-interface thread (link
// object, host channel, reply op-code, error, answered sequence number and
// result), so that it goes ahead of the notices its handler sends next.
MgErr RTQueueAck(RTConnection* conn, void* linkObj, uint32_t hostChannel, uint32_t replyOpCode, MgErr error,
                 uint32_t answeredSeq, uint32_t result);

// The linker's calls for a VI or library leaving memory.
void RTInstrumentClosed(VirtualInstrument* vi);
void RTZBLibClosed(ZBLibrary* library, int32_t channel);

// The engine's start-up: both installed in the linker's and the project
// libraries' hooks.
void InstallRTHostNotices();
