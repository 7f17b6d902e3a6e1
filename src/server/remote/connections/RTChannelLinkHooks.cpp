// The link-object side of channels, served by the linker: the channel cookie
// kept in a downloadable link object, the reservations of a VI and the purge
// protection of a library.
#include "editor/vistate/VIExecStates.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/linkclass/VILinkObj.h"
#include "server/remote/connections/RTChannels.h"
#include "vi/VirtualInstrument.h"

namespace {

LinkObj* Obj(void* linkObj) {
    // Goes through the base class first, so that the downcast in Downloadable can adjust the
    // address if the two differ.
    return static_cast<LinkObj*>(linkObj);
}

DownLoadableLinkObj* Downloadable(void* linkObj) {
    // Liveness is tested on the bare address before any cast. A link object that is gone becomes
    // null here, and the hooks below then do nothing or return their empty value.
    return DownLoadableLinkObj::IsLive(linkObj) ? static_cast<DownLoadableLinkObj*>(Obj(linkObj)) : nullptr;
}

VirtualInstrument* VIOf(void* linkObj) {
    return VIOfLinkObj(Downloadable(linkObj));
}

}  // namespace

void InstallRTChannelLinkHooks() {
    // Fills the shared table in place. Users such as ChannelOfRecordVI test an entry for null
    // first, so running before this call costs them the channel, not a crash.
    RTChannelHooks& h = GetRTChannelHooks();
    h.isValidLinkObj = [](void* linkObj) { return DownLoadableLinkObj::IsLive(linkObj); };
    h.isVILinkObj = [](void* linkObj) {
        DownLoadableLinkObj* const obj = Downloadable(linkObj);
        return obj && obj->InheritsFrom(kLinkObjVI);
    };
    h.ezbChannel = [](void* linkObj) -> MagicCookie_t {
        DownLoadableLinkObj* const obj = Downloadable(linkObj);
        // 0 stands for no channel, both for a dead link object and for one without a cookie;
        // ChannelOfRecordVI turns it into its 64.
        return obj ? static_cast<MagicCookie_t>(obj->GetEzbChannel()) : 0;
    };
    h.setEzbChannel = [](void* linkObj, MagicCookie_t channel) {
        if (DownLoadableLinkObj* const obj = Downloadable(linkObj))
            obj->SetEzbChannel(static_cast<int32_t>(channel));
    };
    h.viReservedCount = [](void* linkObj) -> int32_t {
        VirtualInstrument* const vi = VIOf(linkObj);
        return vi ? vi->GetReserveCount() : 0;
    };
    h.setVIReservedCount = [](void* linkObj, int32_t count) {
        if (VirtualInstrument* const vi = VIOf(linkObj))
            vi->SetReserveCount(static_cast<uint16_t>(count < 0 ? 0 : count));
    };
    h.unreserveVI = [](void* linkObj) {
        if (VirtualInstrument* const vi = VIOf(linkObj))
            vistate::VIUnreserve(vi);
    };
    h.givePurgeProtection = [](void* linkObj) {
        if (DownLoadableLinkObj* const obj = Downloadable(linkObj))
            obj->SetPurgeability(1);
    };
    h.viOfLinkObj = VIOf;
    h.linkObjName = [](void* linkObj) -> unsigned char const* {
        DownLoadableLinkObj* const obj = Downloadable(linkObj);
        return obj ? obj->Name() : nullptr;
    };
}
