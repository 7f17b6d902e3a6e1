#include "server/remote/download/RTRunEndNotices.h"

#include <set>
#include <vector>

#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecRunServices.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/download/RTStateSenders.h"
#include "server/remote/paneldata/RTVISenders.h"
#include "vi/VirtualInstrument.h"

MgErr RTSendVITreeState(VirtualInstrument* vi) {
    if (!vi)
        return mgArgErr;
    if (!RTServingConnection(vi))
        return mgNoErr;
    // Each VI of the hierarchy once, the VI first; the state sender skips
    // those without a channel.
    std::set<VirtualInstrument*> seen{vi};
    std::vector<VirtualInstrument*> pending{vi};
    while (!pending.empty()) {
        VirtualInstrument* const next = pending.back();
        pending.pop_back();
        RTSendVIStateInfo(next);
        VIList const& callees = next->Callees();
        for (int32_t i = callees.Size() - 1; i >= 0; --i)
            if (VirtualInstrument* const callee = callees[i]; callee && seen.insert(callee).second)
                pending.push_back(callee);
    }
    return mgNoErr;
}

MgErr RTSendPanelValues(VirtualInstrument* vi) {
    if (!vi)
        return mgArgErr;
    DataSpace* const ds = vi->GetDataBlock();
    if (!RTHostPanelOpen(ds))
        return mgNoErr;
    for (int32_t i = 0, n = DCOCount(ds->Header()); i < n; ++i)
        RTSendDisplayUpdate(vi, i);
    return mgNoErr;
}

void RTTellHostRunEnded(VirtualInstrument* vi) {
    RTSendVITreeState(vi);
    RTSendPanelValues(vi);
}

void RTTellHostRunRestarted(DataSpace* ds) {
    RTSendPanelValues(ds ? ds->VI() : nullptr);
}

void InstallRTRunEndNotices() {
    gExecRunHooks.sendVITreeState.store(RTTellHostRunEnded);
    gExecRunHooks.continuousRunRestart.store(RTTellHostRunRestarted);
}
