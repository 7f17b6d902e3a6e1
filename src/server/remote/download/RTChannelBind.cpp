#include "server/remote/download/RTChannelBind.h"

#include "context/execbehavior/RTProtocol.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/savable/SavableLinkObj.h"
#include "manager/report/DebugStream.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtchannelbind";
constexpr MgErr kNoProtocolErr = 64;
constexpr MgErr kNoConnectionErr = 66;

RTProtocolPart* LivePart(RTConnection* conn) {
    if (!IsValidRTConnection(conn) || !IsValidRTProtocol(conn->m_zbCntxPtr))
        return nullptr;
    return FindProtocolPart(conn->m_zbCntxPtr);
}

}  // namespace

ChanInfo* ChannelOf(RTConnection* conn, DownLoadableLinkObj const* obj) {
    RTProtocolPart* const part = LivePart(conn);
    if (!part || !obj || !obj->GetEzbChannel())
        return nullptr;
    ChanInfo* const chan = FindChannel(conn->m_zbCntxPtr, static_cast<MagicCookie_t>(obj->GetEzbChannel()));
    return chan && chan->linkObj == obj ? chan : nullptr;
}

MgErr AllocateChannel(RTConnection* conn, DownLoadableLinkObj* obj, ChanInfo** out) {
    *out = nullptr;
    if (!obj)
        return mgArgErr;
    if (!conn || !IsValidRTProtocol(conn->m_zbCntxPtr))
        return kNoProtocolErr;
    RTProtocolPart* const part = LivePart(conn);
    if (!part || !part->channels.IsValid())
        return kNoConnectionErr;
    if (MagicCookie_t const cookie = static_cast<MagicCookie_t>(obj->GetEzbChannel())) {
        ChanInfo* const chan = FindChannel(conn->m_zbCntxPtr, cookie);
        if (!chan) {
            DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "VI has lost its channel!";
            obj->SetEzbChannel(0);
        } else if (chan->linkObj != obj) {
            DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "Allocate Channel - Channel is corrupted!";
            return mgArgErr;
        } else {
            *out = chan;
            return mgNoErr;
        }
    }
    ChanInfo* const chan = CreateChannel(conn, 0);
    if (!chan)
        return mFullErr;
    chan->linkObj = obj;
    obj->SetEzbChannel(static_cast<int32_t>(chan->channel));
    *out = chan;
    return mgNoErr;
}

void SetPurgeabilityOfApp(VirtualInstrument* vi, int32_t purgeable) {
    if (vi)
        SetPurgeability(vi, purgeable);
}

MgErr BindHostChannel(RTConnection* conn, DownLoadableLinkObj* obj, uint32_t hostChannel, ChanInfo** out,
                      bool protect) {
    *out = nullptr;
    VirtualInstrument* const vi = VIOfLinkObj(obj);
    bool const remote = vi && (vi->GetVIFlags3() & VirtualInstrument::kRemoteVI);
    ChanInfo* chan = nullptr;
    MgErr const err = AllocateChannel(conn, obj, &chan);
    if (err)
        return err;
    if (protect && vi && !remote && !(chan->flags & kChanHostKeepsVI)) {
        SetPurgeabilityOfApp(vi, 0);
        chan->flags |= kChanHostKeepsVI;
    }
    chan->remoteChannelID = hostChannel;
    *out = chan;
    return mgNoErr;
}

DownLoadableLinkObj* FindLinkObjByChannel(RTConnection* conn, uint32_t hostChannel) {
    RTProtocolPart* const part = LivePart(conn);
    CookieArray cookies;
    if (!part || !part->channels.IsValid() || hostChannel == 0 || part->channels.GetCookies(cookies) != mgNoErr)
        return nullptr;
    for (int32_t i = 0; i < cookies.Size(); ++i) {
        ChanInfo* const chan = FindChannel(conn->m_zbCntxPtr, cookies[i]);
        if (chan && chan->remoteChannelID == hostChannel && DownLoadableLinkObj::IsLive(chan->linkObj))
            return static_cast<DownLoadableLinkObj*>(chan->linkObj);
    }
    return nullptr;
}

VirtualInstrument* FindVIByChannel(RTConnection* conn, uint32_t hostChannel) {
    DownLoadableLinkObj* const obj = FindLinkObjByChannel(conn, hostChannel);
    if (!obj)
        return nullptr;
    if (!obj->InheritsFrom(kLinkObjVI)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "Expected VILinkObj, actually " << DbgFmtQuadChar(obj->GetType()) << " " << DbgFmtPStr(obj->Name());
        return nullptr;
    }
    return static_cast<VILinkObj*>(obj)->GetVI();
}
