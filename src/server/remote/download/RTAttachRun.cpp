#include "server/remote/download/RTAttachRun.h"

#include "context/app/ZBContext.h"
#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/kernel/ExecContextCommands.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/savable/SavableLinkObj.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vilife/VIPurge.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "server/panel/EZBExtraDCOInfoList.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/download/RTChannelBind.h"
#include "server/remote/download/RTDownloadRecord.h"
#include "server/remote/download/RTHostView.h"
#include "server/remote/download/RTLibraryIdentity.h"
#include "server/remote/download/RTStateSenders.h"
#include "server/remote/packets/HTPPacket.h"
#include "vi/VILookup.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtattachrun";
// The attach tail's word before the name.
constexpr int32_t kAttachNameAt = 4;

bool ProtocolAndContextLive(RTEmbConnection* conn, char const* lost) {
    if (!IsValidRTConnection(conn) || !IsValidRTProtocol(conn->m_zbCntxPtr)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << lost;
        return false;
    }
    return ZBContextIsValid(conn->context);
}

// The Pascal string at the offset that ends exactly at the tail's end
// (exact) or within it.
unsigned char const* NameIn(uint8_t const* tail, int32_t tailSz, int32_t at, bool exact) {
    if (!tail || tailSz <= at)
        return nullptr;
    int32_t const end = at + 1 + tail[at];
    return (exact ? end == tailSz : end <= tailSz) ? tail + at : nullptr;
}

// The VI of the name in the connection's context, or null.
VirtualInstrument* FindNamedVI(RTEmbConnection* conn, unsigned char const* name) {
    LinkIdentity const id(name, conn->context, nullptr, LinkIdentity::kArchiveUnknown);
    return FindVIByIdentity(id);
}

// The object's channel with the host's number: 0, or 1011 when there is
// none or it belongs to another host channel (reported with conflict).
MgErr BindAttached(RTEmbConnection* conn, DownLoadableLinkObj* obj, uint32_t hostChannel, char const* conflict) {
    ChanInfo* chan = nullptr;
    if (AllocateChannel(conn, obj, &chan) != mgNoErr || !chan)
        return kAttachChannelErr;
    if (chan->remoteChannelID != 0 && chan->remoteChannelID != hostChannel) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << conflict;
        return kAttachChannelErr;
    }
    chan->remoteChannelID = hostChannel;
    return mgNoErr;
}

// A request that names a VI in memory, and its reports.
struct NamedVIRequest {
    int32_t nameAt;  // the Pascal string's offset in the tail
    bool exact;      // the name ends the tail
    char const* badLength;
    char const* named[2];    // around the name, before the host channel
    char const* missing[2];  // around the name
};

constexpr NamedVIRequest kRunRequest{0,
                                     true,
                                     "FinishDoRunCommand: invalid message length",
                                     {"Master's VI's name = ", " and channelID = 0x"},
                                     {"vi = ", " Not in the memory"}};
constexpr NamedVIRequest kAttachRequest{kAttachNameAt,
                                        false,
                                        "FinishAttach: invalid message length",
                                        {"VI ", ": attaching, remote channelID = 0x"},
                                        {"VI ", ": not in memory"}};

// The VI the request names, bound to the header's host channel; *err 74
// for a bad tail, 1004 for no such VI, 1011 for a channel that cannot be
// had (the VI is given all the same).
VirtualInstrument* BoundVI(RTEmbConnection* conn, uint8_t const* tail, int32_t tailSz, NamedVIRequest const& r,
                           MgErr* err) {
    uint32_t const host = conn->HeaderWord(kHTPHostChannelID);
    unsigned char const* const name = NameIn(tail, tailSz, r.nameAt, r.exact);
    if (!name) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << r.badLength;
        *err = kRunBadLengthErr;
        return nullptr;
    }
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << r.named[0] << DbgFmtPStr(name) << r.named[1] << DbgFmtNum(host, "%x");
    VirtualInstrument* const vi = FindNamedVI(conn, name);
    if (!vi) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << r.missing[0] << DbgFmtPStr(name) << r.missing[1];
        *err = kAttachNotInMemoryErr;
        return nullptr;
    }
    *err = BindAttached(conn, vi->GetLinkObj(), host, "FinishAttach: chanInfoP->remoteChannelID != remoteChannelID");
    return vi;
}

// The host's embedded observer in the status of the one it replaces.
void ShowToHost(RTEmbConnection* conn, VirtualInstrument* vi) {
    RTRememberCharts(conn, vi->GetDataBlock());
    FPObserver const* const previous = GetLocalFPObserver(vi);
    int32_t const status = previous ? previous->Status() : kFPObsDefaultControl;
    if (RTGiveEmbeddedObserver(conn, vi, status) != mgNoErr) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "RZBEmbeddedFPObserver creation failed";
        return;
    }
    ReportLocalFPObserverStatus(vi);
}

int32_t FinishRun(RTEmbConnection* conn, uint8_t const* tail, int32_t tailSz, bool freeRun) {
    if (!IsValidRTConnection(conn) || !ZBContextIsValid(conn->context))
        return 0;
    if (!IsValidRTProtocol(conn->m_zbCntxPtr)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "Protocol Object is disposed!!!";
        return 0;
    }
    uint32_t const host = conn->HeaderWord(kHTPHostChannelID);
    MgErr err = mgNoErr;
    VirtualInstrument* const vi = BoundVI(conn, tail, tailSz, kRunRequest, &err);
    if (vi && !err) {
        if (freeRun)
            conn->context->DoFreeRunCommand(vi, 0);
        else
            err = ExecDoRunCommand(vi, 1, 0, 0);
    }
    RTQueueAck(conn, vi ? vi->GetLinkObj() : nullptr, host, freeRun ? kOpDoFreeRunAck : kOpDoRunCommandAck, err,
               conn->HeaderWord(kHTPSeq), 0);
    if (vi)
        RTSendVIStateInfo(vi);
    return 1;
}

// The channel record of the header's channel and its live link object;
// null unless the context and protocol are live and the channel is not 0.
ChanInfo* HeaderChannel(RTEmbConnection* conn, DownLoadableLinkObj** obj) {
    *obj = nullptr;
    if (!IsValidRTConnection(conn) || !ZBContextIsValid(conn->context) || !IsValidRTProtocol(conn->m_zbCntxPtr))
        return nullptr;
    MagicCookie_t const channel = conn->HeaderWord(kHTPChannelID);
    ChanInfo* const chan = channel ? FindChannel(conn->m_zbCntxPtr, channel) : nullptr;
    if (chan && DownLoadableLinkObj::IsLive(chan->linkObj))
        *obj = static_cast<DownLoadableLinkObj*>(chan->linkObj);
    return chan;
}

}  // namespace

void RTReleaseVIReferences(VirtualInstrument* vi) {
    if (!vi->GetVIRefs())
        return;
    int32_t const before = vi->GetPurgeProtection();
    VIReleaseReferences(vi);
    for (int32_t added = vi->GetPurgeProtection() - before; added > 0; --added)
        SetPurgeability(vi, 1);
}

int32_t FinishAttach(RTEmbConnection* conn, uint8_t const* tail, int32_t tailSz) {
    if (!ProtocolAndContextLive(conn, "Protocol object lost!!"))
        return 0;
    uint32_t const host = conn->HeaderWord(kHTPHostChannelID);
    MgErr err = mgNoErr;
    VirtualInstrument* const vi = BoundVI(conn, tail, tailSz, kAttachRequest, &err);
    // Without a VI there is no state block: the answer is the header alone.
    RTQueueAck(conn, vi ? vi->GetLinkObj() : nullptr, host, kOpAttachAck, err, conn->HeaderWord(kHTPSeq), 0);
    if (vi && !err && vi->GetDataBlock())
        ShowToHost(conn, vi);
    return 1;
}

int32_t FinishAttachZBLib(RTEmbConnection* conn, uint8_t const* tail, int32_t tailSz) {
    if (!ProtocolAndContextLive(conn, "Protocol object lost!!"))
        return 0;
    uint32_t const host = conn->HeaderWord(kHTPHostChannelID);
    LinkObj* library = nullptr;
    RTBlock flat;
    int32_t at = 0;
    MgErr err = ReadLengthBlock(tail, tailSz, &at, &flat);
    LinkIdentity id;
    if (!err)
        err = RTReadLibraryIdentity(conn->context, flat, &id);
    if (!err) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "ZBLibrary " << DbgFmtPStr(id.GetQualifiedPName())
                                                          << ": attaching, remote channelID = 0x"
                                                          << DbgFmtNum(host, "%x");
        library = LinkObj::FindInBuckets(id, kLinkObjLibrary);
        if (!library) {
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                << "ZBLibrary " << DbgFmtPStr(id.GetQualifiedPName()) << ": not in memory";
            err = kAttachNotInMemoryErr;
        }
    }
    if (library)
        err = BindAttached(conn, static_cast<DownLoadableLinkObj*>(library), host,
                           "FinishAttachZBLib: chanInfoP->remoteChannelID != remoteChannelID");
    RTQueueAck(conn, library, host, kOpAttachZBLibAck, err, conn->HeaderWord(kHTPSeq), 0);
    return 1;
}

int32_t FinishDoRunCommand(RTEmbConnection* conn, uint8_t const* tail, int32_t tailSz) {
    return FinishRun(conn, tail, tailSz, false);
}

int32_t FinishDoFreeRun(RTEmbConnection* conn, uint8_t const* tail, int32_t tailSz) {
    return FinishRun(conn, tail, tailSz, true);
}

int32_t DoCloseInstrument(RTEmbConnection* conn) {
    DownLoadableLinkObj* obj = nullptr;
    ChanInfo* const chan = HeaderChannel(conn, &obj);
    if (!chan || !obj)
        return 1;
    if (!obj->InheritsFrom(kLinkObjVI)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "DoCloseInstrument on " << DbgFmtPStr(obj->Name());
        return 1;
    }
    VirtualInstrument* const vi = static_cast<VILinkObj*>(obj)->GetVI();
    DataSpace* const ds = vi ? vi->GetDataBlock() : nullptr;
    if (!ds)
        return 1;
    bool const protectedForHost = (chan->flags & kChanHostKeepsVI) != 0;
    // The notice carries the channel, so it is queued before the channel goes.
    RTSendObjectClosed(conn, obj, kOpInstrumentClosed);
    int16_t const kind = vi->GetVIType();
    if (kind == VirtualInstrument::kProbeVI || (kind == VirtualInstrument::kStandardVI && vi->GetProbedDS())) {
        UnhookProbe(vi);
    } else {
        FPPCloseRemotePanels(vi);
        if (protectedForHost)
            SetPurgeabilityOfApp(vi, 1);
    }
    RTReleaseVIReferences(vi);
    if (EZBExtraDCOInfoList* const list = RTExtraDCOList(conn))
        list->Remove(ds);
    RemoveLocalFPObserver(vi);
    RTForgetHostBytes(ds);
    CloseVI(vi);
    return 1;
}

int32_t DoCloseZBLib(RTEmbConnection* conn) {
    DownLoadableLinkObj* obj = nullptr;
    ChanInfo* const chan = HeaderChannel(conn, &obj);
    if (!chan || !obj)
        return 1;
    if (obj->GetType() != kLinkObjLibrary)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "DoCloseZBLib on " << DbgFmtPStr(obj->Name()) << "!";
    if (chan->flags & kChanPurgeProtected) {
        chan->flags &= ~uint32_t{kChanPurgeProtected};
        obj->SetPurgeability(1);
    }
    // A VI's channel: the VI the host kept is let go, so that it can close.
    if ((chan->flags & kChanHostKeepsVI) && obj->InheritsFrom(kLinkObjVI))
        SetPurgeabilityOfApp(static_cast<VILinkObj*>(obj)->GetVI(), 1);
    // As for a VI: the notice is queued while the channel still exists.
    RTSendObjectClosed(conn, obj, kOpZBLibClosed);
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "Closing " << DbgFmtPStr(obj->Identity().GetQualifiedPName()) << "; Remaining LinkObjs:";
    obj->Purge(1, 0);
    return 1;
}
