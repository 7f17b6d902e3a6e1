#include "server/remote/RTProbeServices.h"

#include "context/execbehavior/RTOpCodes.h"
#include "diagram/calls/ProbeServices.h"
#include "exec/dataspace/DataSpace.h"
#include "linker/linkclass/VILinkObj.h"
#include "server/remote/commands/RTCommandHooks.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/download/RTChannelBind.h"
#include "server/remote/download/RTDownload.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "vi/VirtualInstrument.h"

namespace {

// 1217 with the state in word 40, for the VI's channel of a serving host.
void SendAfterProbesState(VirtualInstrument* vi, uint32_t state) {
    RTConnection* const conn = vi ? RTServingConnection(vi) : nullptr;
    ChanInfo const* const chan = conn ? ChannelOf(conn, vi->GetLinkObj()) : nullptr;
    if (!chan)
        return;
    MsgInfo msg;
    InitMsgInfo(conn->context, &msg, kOpInvalAfterProbesButton, vi->GetLinkObj(), conn->m_zbCntxPtr, conn);
    msg.channelID = chan->channel;
    msg.hostChannelID = chan->remoteChannelID;
    msg.params[2] = state;
    RTSendMsg(conn->m_zbCntxPtr, &msg, conn);
}

MgErr AttachProbe(VirtualInstrument* probe, DataSpace* signal, int32_t node, int32_t number, bool makeProbeVI,
                  uint32_t flags) {
    if (!probe || !signal)
        return mgArgErr;
    if (makeProbeVI && probe->GetVIType() == VirtualInstrument::kProbeVI)
        probe->SetVIFlags(probe->GetVIFlags() | flags);
    return HookProbe(probe, signal->Header(), node, number);
}

// Called with the data space's lock held. A saved value comes with its own
// type: the full string of a substring.
bool FindProbeValue(DSHeader* ds, int32_t probe, bool afterProbe, void** data, TDR* type) {
    *data = afterProbe ? GetAfterProbeData(probe, ds, type) : GetProbePointData(probe, ds, type);
    return *data != nullptr;
}

}  // namespace

void InstallRTProbeServices() {
    gProbeHostHooks.sendAfterProbesState.store(SendAfterProbesState);
    gProbeHostHooks.contextHasHost.store([](ZBContext* context) { return RTServingConnection(context) != nullptr; });
    gRTDownloadHooks.attachProbe.store(AttachProbe);
    GetRTBuildHooks().findProbeValue = FindProbeValue;
    RTCommandHooks& commands = GetRTCommandHooks();
    commands.disableAfterProbes = DisableAfterProbes;
    commands.runSmartProbe = [](DataSpace* ds, int32_t number) {
        if (ds)
            RunSmartProbe(ds->Header(), number);
    };
}
