// The property calls of panel objects the host shows: the host's twin of an
// object, and the call sent to the host with its pending answer.
#include <mutex>

#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/net/TCPConnections.h"
#include "manager/report/DebugStream.h"
#include "server/base/AsyncRef.h"
#include "server/panel/RZBObjectReferenceMapping.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtconnection";
constexpr MgErr kNoHostErr = 64;

// The target's channel of the VI whose data space the record names; 64
// when that VI has none.
uint32_t ChannelOfRecordVI(ZBObjReferenceInfo const& rec) {
    auto* const space = static_cast<DataSpace*>(rec.dataSpace);
    VirtualInstrument* const vi = space ? space->VI() : nullptr;
    void* const link = vi ? vi->GetLinkObj() : nullptr;
    auto const channel = GetRTChannelHooks().ezbChannel;
    MagicCookie_t const cookie = link && channel ? channel(link) : 0;
    return cookie ? static_cast<uint32_t>(cookie) : static_cast<uint32_t>(kNoHostErr);
}

}  // namespace

int32_t RTEmbConnection::FindRemoteZBObjRefOrRecepe(ZBObjReference_t* local, ZBObjReference_t** remote,
                                                    void* recipe) {
    uint32_t twin = 0;
    int32_t found = 1;
    {
        std::lock_guard<std::mutex> const hold(EZBObjRefMappingLock());
        // Without a mapping, found stays 1 and the twin 0, and *remote is still written with that
        // 0.
        if (gEZBObjRefMapping)
            found = gEZBObjRefMapping->GetRemoteRefOrRecipe(RefCookie(local), &twin,
                                                            static_cast<ZBObjReferenceInfo*>(recipe));
    }
    if (remote)
        *remote = RefWord<ZBObjReference_t>(twin);
    return found;
}

int32_t RTEmbConnection::SendAttrVector(DataSpace* ds, unsigned char* flat, int32_t size, void* recipe,
                                        AsyncRef* ref, int32_t, int32_t viRefS) {
    RTProtocolPart const* const part = FindProtocolPart(m_zbCntxPtr);
    // flat is handed over by the caller: it is freed on this refusal, on a failed registration and
    // when the queue is full, so the caller must not free it after an error.
    if (!part || part->state < kRTProtoEstablished || part->closeError || closePosted || size < 0) {
        DSDisposePtr(flat);
        return kNoHostErr;
    }
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "RZBSendAttrVector: sending, dsh " << DbgFmtPtr(ds);
    // Works on a copy, so the caller's recipe is not changed by the channel set below. Without a
    // recipe the record stays zeroed: remote is 0, no data space is named, and words[1] becomes
    // 64.
    ZBObjReferenceInfo rec{};
    if (recipe)
        rec = *static_cast<ZBObjReferenceInfo const*>(recipe);
    // A remote of 0 means the record names no twin on the host, so words[1] is replaced by the
    // channel of the object's VI.
    if (rec.remote == 0)
        rec.words[1] = static_cast<int32_t>(ChannelOfRecordVI(rec));
    VirtualInstrument* const vi = ds ? ds->VI() : nullptr;
    MsgInfo msg;
    InitMsgInfo(context, &msg, kOpDoDDOAttrCall, vi ? vi->GetLinkObj() : nullptr, m_zbCntxPtr, this);
    msg.params[1] = static_cast<uint32_t>(size);
    msg.params[2] = reinterpret_cast<uintptr_t>(flat);
    msg.params[3] = static_cast<uint32_t>(viRefS);
    msg.params[4] = rec.remote;
    uint32_t const words[5] = {static_cast<uint32_t>(rec.words[0]), static_cast<uint32_t>(rec.words[1]),
                               static_cast<uint32_t>(rec.words[2]), static_cast<uint32_t>(rec.zero),
                               static_cast<uint32_t>(rec.kind)};
    // The recipe's words fill params[5] to params[9] in this order, after the twin in params[4].
    for (int32_t i = 0; i < 5; ++i)
        msg.params[5 + i] = words[i];
    // Registered before the send, which may write at once: the answer
    // always finds its call.
    if (ref) {
        // The key is the sequence number in msg, so this must follow InitMsgInfo. The lock is
        // released before the send, because DoDDOAttrCallDone takes it to look up the answered
        // call.
        std::lock_guard<std::mutex> const hold(pendingCallsLock);
        if (MgErr const err = pendingCalls.Add(ref, msg.seqNo, RefWord<void>(rec.local), vi)) {
            DSDisposePtr(flat);
            return err;
        }
    }
    MgErr const err = RTSendMsg(m_zbCntxPtr, &msg, this);
    if (err == mFullErr)
        DSDisposePtr(flat);  // no queue element took it
    // With no call waiting, the result of the send is the final one.
    if (!ref)
        return err;
    if (err) {
        // No answer is expected after a failed send, so the entry is taken out again. The AsyncRef
        // is not deleted here and stays with the caller.
        std::lock_guard<std::mutex> const hold(pendingCallsLock);
        AsyncRef* taken = nullptr;
        void* objRef = nullptr;
        pendingCalls.Get(msg.seqNo, &taken, &objRef);
        return err;
    }
    // The call is now pending: DoDDOAttrCallDone finishes the AsyncRef and deletes it when the
    // answer comes, so the caller must not delete it.
    return kAsyncInProgress;
}
