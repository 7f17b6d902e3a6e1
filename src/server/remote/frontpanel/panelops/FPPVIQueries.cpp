/*
 * Answers who serves, watches and controls a VI's panel, from the VI's flags and its list of
 * observers. The flag tests at the top split VIs into panel clients, remotely executed ones and
 * locally served ones, and the later questions build on that split. Searches for a control holder
 * or requester take the observer-list lock themselves.
 */
#include "server/remote/frontpanel/panelops/FPPVIQueries.h"

#include <mutex>

#include "server/net/Connection.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "vi/VirtualInstrument.h"

namespace {

using Hold = std::lock_guard<std::recursive_mutex>;

// Takes no lock; AnyObserver and FindControllingRemoteObserver hold it around the call. A null VI
// has no observers and gives null.
template <class Pred>
FPObserver* FirstObserver(VirtualInstrument* vi, Pred pred) {
    for (FPObserver* o = vi ? vi->GetLocalObserver() : nullptr; o; o = o->next)
        if (pred(o))
            return o;
    return nullptr;
}

template <class Pred>
bool AnyObserver(VirtualInstrument* vi, Pred pred) {
    Hold hold(ObserversListRights());
    return FirstObserver(vi, pred) != nullptr;
}

}  // namespace

bool VIIsRemotePanelClient(VirtualInstrument const* vi) {
    return vi && (vi->GetVIFlags2() & kVIRemotePanelClient) != 0;
}

bool VIIsRemotelyExecuted(VirtualInstrument const* vi) {
    return vi && (vi->GetVIFlags3() & VirtualInstrument::kRemoteVI) != 0;
}

bool VIIsServedLocally(VirtualInstrument const* vi) {
    return vi && !VIIsRemotePanelClient(vi) && !VIIsRemotelyExecuted(vi);
}

bool VIHasOwnRemotePanelObserver(VirtualInstrument* vi) {
    return VIIsServedLocally(vi) && VIHasRemotePanelObserver(vi);
}

// Clones are asked one by one because each has its own observer list; a clone that is not served
// locally does not count.
bool VIHasAnyRemotePanelObserver(VirtualInstrument* vi) {
    if (VIHasOwnRemotePanelObserver(vi))
        return true;
    if (!vi || !vi->HasClones())
        return false;
    VIList const& clones = *vi->Clones();
    for (int32_t i = 0; i < clones.Size(); ++i)
        if (VIHasOwnRemotePanelObserver(clones[i]))
            return true;
    return false;
}

bool FPPVIHasRemotePanel(VirtualInstrument* vi) {
    return VIIsRemotePanelClient(vi) || VIHasAnyRemotePanelObserver(vi);
}

// conn may be null when only the observer matters. Otherwise it is cleared first, so it is null on
// every path that finds nobody.
FPObserver* FindControllingRemoteObserver(VirtualInstrument* vi, Connection** conn) {
    if (conn)
        *conn = nullptr;
    if (!VIIsServedLocally(vi))
        return nullptr;
    Hold hold(ObserversListRights());
    FPObserver* const found =
        FirstObserver(vi, [](FPObserver* o) { return o->IsRemotePanelObserver() && o->Answers(); });
    if (found && conn)
        *conn = found->GetConnection();
    return found;
}

// Looks at the first observer alone. A panel client qualifies by its flag, whereas a remotely
// executed VI also needs that observer to have a connection.
bool FPPIsControlledByRemoteOwner(VirtualInstrument* vi) {
    FPObserver* const first = vi ? vi->GetLocalObserver() : nullptr;
    if (!first)
        return false;
    bool const owned = VIIsRemotePanelClient(vi) || (VIIsRemotelyExecuted(vi) && first->GetConnection());
    return owned && first->Answers();
}

// True also when nobody holds control, since the test is only that no remote observer does. A null
// VI is not served locally and gives false.
bool FPPIsLocallyControlled(VirtualInstrument* vi) {
    return VIIsServedLocally(vi) && !FindControllingRemoteObserver(vi, nullptr);
}

bool FPPPanelIsUserOwned(VirtualInstrument* vi) {
    return FPPIsLocallyControlled(vi) || FPPIsControlledByRemoteOwner(vi);
}

bool VIHasPublishingObserver(VirtualInstrument* vi) {
    return AnyObserver(vi, [](FPObserver* o) { return o->IsPublishingDataToRemoteObserver(); });
}

bool FPPHasControlRequest(VirtualInstrument* vi) {
    return AnyObserver(vi, [](FPObserver* o) { return o->Status() == kFPObsAsking; });
}

// The earliest request wins: of asks at times 100 and 101, the one at 100. If both came at 100,
// addresses 0x0A000002 and 0x0A000001 put the first ahead, and with equal addresses the lower
// StatusOrder wins. A requester without a connection compares as address 0.
FPObserver* FPPFindNextControlRequester(VirtualInstrument* vi) {
    Hold hold(ObserversListRights());
    FPObserver* best = nullptr;
    for (FPObserver* o = vi ? vi->GetLocalObserver() : nullptr; o; o = o->next) {
        if (!o->IsRemotePanelObserver() || o->Status() != kFPObsAsking)
            continue;
        if (!best || o->StatusTime() < best->StatusTime()) {
            best = o;
            continue;
        }
        if (o->StatusTime() != best->StatusTime())
            continue;
        // In one second the larger address goes first, then the earlier ask.
        Connection* const a = o->GetConnection();
        Connection* const b = best->GetConnection();
        uint32_t const ipA = a ? a->ipAddr : 0, ipB = b ? b->ipAddr : 0;
        if (ipA > ipB || (ipA == ipB && o->StatusOrder() < best->StatusOrder()))
            best = o;
    }
    return best;
}
