/*
 * Finds out whether a host debugs a VI by going from the VI to its context, the context's protocol
 * and the channel record of its link object; a missing step gives false.
 */
#include "server/remote/connections/RTHostDebugsVI.h"

#include "context/app/ZBContext.h"
#include "context/execbehavior/RTProtocol.h"
#include "editor/vistate/VIExecStates.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "vi/VirtualInstrument.h"

bool RTHostDebugsVI(VirtualInstrument* vi) {
    ZBContext* const context = vi ? vi->GetContext() : nullptr;
    RTProtocol* const protocol = ZBContextIsValid(context) ? context->GetRTProtocol() : nullptr;
    if (!IsValidRTProtocol(protocol) || RTProtocolState(protocol) < kRTProtoEstablished)
        return false;
    auto const channelOf = GetRTChannelHooks().ezbChannel;
    void* const linkObj = vi->GetLinkObj();
    // A null link object or an unset hook gives channel 0, which also skips the record lookup.
    MagicCookie_t const channel = linkObj && channelOf ? channelOf(linkObj) : 0;
    ChanInfo const* const record = channel ? FindChannel(protocol, channel) : nullptr;
    return record && (record->flags & kChanRemoteDebug) != 0;
}

void InstallRTHostDebugsVI() {
    SetDebugConnectionActive(RTHostDebugsVI);
}
