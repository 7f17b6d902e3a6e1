#include "server/remote/connections/RTChannels.h"

#include <new>

#include "context/execbehavior/RTProtocol.h"
#include "manager/report/DebugStream.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTProtocolPart.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtchannels";

void Report(_DebugOutputLevel level, char const* text) {
    DebugStream(kSource, __LINE__, _rcsid_, level) << text;
}

// The link-object side of a closing channel.
void ReleaseLinkObj(ChanInfo const& chan) {
    RTChannelHooks const& h = GetRTChannelHooks();
    if (!chan.linkObj || !h.isValidLinkObj || !h.isValidLinkObj(chan.linkObj))
        return;
    if (h.setEzbChannel)
        h.setEzbChannel(chan.linkObj, 0);
    if (h.isVILinkObj && h.isVILinkObj(chan.linkObj)) {
        int32_t const viCount = h.viReservedCount ? h.viReservedCount(chan.linkObj) : 0;
        if (chan.reservedCount > 0 && chan.reservedCount <= viCount && h.setVIReservedCount) {
            h.setVIReservedCount(chan.linkObj, viCount - chan.reservedCount);
            if (viCount == chan.reservedCount && h.unreserveVI)
                h.unreserveVI(chan.linkObj);
        }
    } else if ((chan.flags & kChanPurgeProtected) && h.givePurgeProtection) {
        h.givePurgeProtection(chan.linkObj);
    }
}

void DisposeDataHandles(UHandle handles) {
    if (!handles)
        return;
    int32_t const size = DSGetHandleSize(handles);
    int32_t count = size >= 4 ? *reinterpret_cast<int32_t*>(*handles) : 0;
    int32_t const room = (size - static_cast<int32_t>(sizeof(int32_t))) / static_cast<int32_t>(sizeof(UHandle));
    if (count > room)
        count = room;
    auto* const list = reinterpret_cast<UHandle*>(*handles + sizeof(int32_t));
    for (int32_t i = 0; i < count; ++i)
        DSDisposeHandle(list[i]);
    DSDisposeHandle(handles);
}

}  // namespace

RTChannelHooks& GetRTChannelHooks() {
    static RTChannelHooks hooks;
    return hooks;
}

HookNames EmptyRTChannelHooks() {
    RTChannelHooks const& table = GetRTChannelHooks();
    HookCensus census("RTChannelHooks");
    ZB_HOOK_ENTRY(census, table, isValidLinkObj);
    ZB_HOOK_ENTRY(census, table, isVILinkObj);
    ZB_HOOK_ENTRY(census, table, ezbChannel);
    ZB_HOOK_ENTRY(census, table, setEzbChannel);
    ZB_HOOK_ENTRY(census, table, viReservedCount);
    ZB_HOOK_ENTRY(census, table, setVIReservedCount);
    ZB_HOOK_ENTRY(census, table, unreserveVI);
    ZB_HOOK_ENTRY(census, table, givePurgeProtection);
    ZB_HOOK_ENTRY(census, table, viOfLinkObj);
    ZB_HOOK_ENTRY(census, table, linkObjName);
    ZB_HOOK_ENTRY(census, table, sendMultiDebugStep);
    return census.Take();
}

ChanInfo* CreateChannel(RTConnection* conn, uint32_t remoteChannelID) {
    RTProtocolPart* const part = conn ? FindProtocolPart(conn->m_zbCntxPtr) : nullptr;
    if (!part)
        return nullptr;
    auto* const chan = new (std::nothrow) ChanInfo();
    if (!chan) {
        Report(kDPrintf, "CreateChannel: can't allocate new chanel ptr");
        return nullptr;
    }
    chan->connection = conn->conn;
    chan->remoteChannelID = remoteChannelID;
    chan->channel = part->channels.IsValid() ? part->channels.NewCookie(chan) : 0;
    if (!chan->channel) {
        Report(kDPrintf, "CreateChannel: can't get table space");
        delete chan;
        return nullptr;
    }
    ++conn->m_nChannels;
    return chan;
}

ChanInfo* FindChannel(RTProtocol* protocol, MagicCookie_t channel) {
    RTProtocolPart* const part = FindProtocolPart(protocol);
    ChanInfo* chan = nullptr;
    if (!part || !part->channels.IsValid() || part->channels.GetCookieInfo(channel, &chan) != mgNoErr)
        return nullptr;
    return chan;
}

ChanInfo* FindVIChannel(RTProtocol* protocol, MagicCookie_t channel) {
    RTChannelHooks const& h = GetRTChannelHooks();
    ChanInfo* const chan = channel ? FindChannel(protocol, channel) : nullptr;
    if (!chan || !chan->linkObj || !h.isValidLinkObj || !h.isValidLinkObj(chan->linkObj) || !h.isVILinkObj ||
        !h.isVILinkObj(chan->linkObj))
        return nullptr;
    return chan;
}

VirtualInstrument* ChannelVI(RTProtocol* protocol, MagicCookie_t channel) {
    ChanInfo* const chan = FindVIChannel(protocol, channel);
    auto const vi = GetRTChannelHooks().viOfLinkObj;
    return chan && vi ? vi(chan->linkObj) : nullptr;
}

MgErr CloseChannel(RTConnection* conn, MagicCookie_t channel) {
    RTProtocolPart* const part = conn ? FindProtocolPart(conn->m_zbCntxPtr) : nullptr;
    if (!part || !part->channels.IsValid())
        return mgNoErr;
    ChanInfo* chan = nullptr;
    if (MgErr const err = part->channels.GetCookieInfo(channel, &chan))
        return err;
    ChanInfo* disposed = nullptr;
    if (MgErr const err = part->channels.DisposeCookie(channel, &disposed)) {
        Report(kDWarn, "CloseChannel: error in MCDisposeCookie");
        return err;
    }
    if (!disposed) {
        Report(kDWarn, "CloseChannel: MCDisposeCookie returned NULL channel");
        return mgNoErr;
    }
    ReleaseLinkObj(*disposed);
    DisposeDataHandles(disposed->dataHandles);
    delete disposed;
    --conn->m_nChannels;
    return mgNoErr;
}

void CloseAllConnChannels(RTConnection* conn) {
    RTProtocolPart* const part = conn ? FindProtocolPart(conn->m_zbCntxPtr) : nullptr;
    if (!part)
        return;
    if (!part->channels.IsValid()) {
        if (conn->m_nChannels != 0)
            Report(kDWarn,
                   "connInfo->m_zbCntxPtr->GetEzbChannelChanInfoTableValid() is FALSE but connInfo->m_nChannels != 0");
        return;
    }
    CookieArray cookies;
    if (MgErr const err = part->channels.GetCookies(cookies)) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "CloseAllConnChannels: can't get channel list, err " << err;
        return;
    }
    for (int32_t i = 0; i < cookies.Size(); ++i)
        CloseChannel(conn, cookies[i]);
}
