#include "server/remote/connections/RTSingleStep.h"

#include <initializer_list>

#include "context/app/ZBContext.h"
#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "exec/sched/RunQueue.h"
#include "exec/sched/VIEntryRecord.h"
#include "linker/linkclass/VILinkObj.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/packets/HTPPacket.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

RTSingleStepHooks gRTSingleStepHooks;

namespace {

constexpr char kSource[] = "server/rtprotocolcomm";
// Header word of the element's index, and the parameter words the packet
// builder sends from 56 on.
constexpr size_t kQIndexWord = 56;
constexpr int32_t kFirstStepParam = 6;

bool IsLiveDataSpace(DSHeader const* ds) {
    return ds && ds->verifier == kDataSpaceTag;
}

VirtualInstrument* VIOf(DSHeader const* ds) {
    return ds ? static_cast<VirtualInstrument*>(ds->vi) : nullptr;
}

void* LinkObjOf(VirtualInstrument* vi) {
    VILinkObj* const obj = vi ? vi->GetLinkObj() : nullptr;
    return obj ? static_cast<LinkObj*>(obj) : nullptr;
}

// The protocol of a VI connected to a host: state above 2, close error 0
// and a live connection; null otherwise.
RTProtocol* HostProtocol(VirtualInstrument* vi) {
    ZBContext* const context = vi ? vi->GetContext() : nullptr;
    RTProtocol* const protocol = ZBContextIsValid(context) ? context->GetRTProtocol() : nullptr;
    RTProtocolPart const* const part = FindProtocolPart(protocol);
    if (!part || part->state <= kRTProtoAccepted || part->closeError != mgNoErr ||
        !IsValidRTConnection(protocol->GetConnection()))
        return nullptr;
    return protocol;
}

MgErr SendStep(DSHeader* ds, uint32_t opCode, std::initializer_list<uintptr_t> params) {
    if (!ds)
        return mgArgErr;
    VirtualInstrument* const vi = VIOf(ds);
    RTProtocol* const protocol = HostProtocol(vi);
    if (!protocol)
        return mgNoErr;
    MsgInfo msg;
    InitMsgInfo(vi->GetContext(), &msg, opCode, LinkObjOf(vi), protocol, nullptr);
    int32_t word = kFirstStepParam;
    for (uintptr_t p : params)
        msg.params[word++] = p;
    MgErr const err = RTSendMsg(protocol, &msg, nullptr);
    if (!err)
        RTWritePending(protocol);
    return err;
}

// Takes the element off the single-stepping queue when it heads it: 0, or
// 16 without the element or the queue.
MgErr HandOver(DSHeader* ds, int32_t qIndex, bool server) {
    QElement* const element = IsLiveDataSpace(ds) ? QEFromIdx(ds, qIndex) : nullptr;
    auto const take = gRTSingleStepHooks.deQSingleStepFirst.load();
    int32_t const taken = element && take ? take(ds, element) : -1;
    if (taken < 0) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "Wrong qIndex or No Single stepping Que !!!";
        return kRTSingleStepMissing;
    }
    if (taken > 0 && server)
        EnQRunQ(element);
    return mgNoErr;
}

}  // namespace

MgErr RTDeQNodeFlagEnQRunQ(RTProtocol* protocol, DSHeader* ds, unsigned char const* header) {
    bool const server = IsValidRTProtocol(protocol) && protocol->RTProtoServer() != 0;
    uint32_t const channel =
        static_cast<uint32_t>(GetALong(header + (server ? kHTPHostChannelID : kHTPChannelID)));
    MgErr const result = HandOver(ds, GetALong(header + kQIndexWord), server);
    if (server)
        PostAckToHost(protocol, LinkObjOf(IsLiveDataSpace(ds) ? VIOf(ds) : nullptr), channel,
                      uint32_t{kOpDeQNodeFlagEnQRunQAck}, result, static_cast<uint32_t>(GetALong(header + kHTPSeq)),
                      0);
    return result;
}

MgErr RTSendDelQEFromHiliteList(DSHeader* ds, int32_t qIndex) {
    return SendStep(ds, uint32_t{kOpDelQEFromHiliteList}, {static_cast<uintptr_t>(static_cast<uint32_t>(qIndex)), 0});
}

MgErr RTSendDeQNodeFlagEnQRunQ(DSHeader* ds, int32_t qIndex, int32_t nodeIndex, uint32_t nodeEntry) {
    return SendStep(ds, uint32_t{kOpDeQNodeFlagEnQRunQ},
                    {static_cast<uintptr_t>(static_cast<uint32_t>(qIndex)),
                     static_cast<uintptr_t>(static_cast<uint32_t>(nodeIndex)),
                     static_cast<uintptr_t>(nodeIndex ? nodeEntry : 0)});
}

void RTEmptySSQIntoRunQ(VirtualInstrument* vi) {
    if (auto const empty = gRTSingleStepHooks.emptySSQIntoRunQ.load())
        empty(vi);
}
