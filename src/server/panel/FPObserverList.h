// The services over a VI's list of panel observers. The list is changed and
// walked by execution threads, the user-interface thread and the host-target
// dispatcher; the lookups that do not lock leave it to their callers.
#pragma once

#include <cstdint>
#include <mutex>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"

class Connection;
class FPObserver;
class RTEmbConnection;
class VirtualInstrument;

// The observer-list lock of the protocol globals (owner-recursive).
std::recursive_mutex& ObserversListRights();

// Locked: pushes obs at the front.
void AddFPObserver(VirtualInstrument* vi, FPObserver* obs);
// A remote-panel observer for conn with no control; a sub-panel owner that
// does not resolve is logged, and the observer is added all the same.
MgErr AddRemoteFPObserver(VirtualInstrument* vi, Connection* conn, int32_t viRefC, int32_t viRefS,
                          VIReference_t subPanelOwnerVIRef);
// Not locked.
FPObserver* FindRemoteFPObserver(VirtualInstrument* vi, Connection* conn);
FPObserver* GetLocalFPObserver(VirtualInstrument* vi);
FPObserver* FPPFirstControllingObserver(VirtualInstrument* vi);
// Locked.
void RemoveAllFPObservers(VirtualInstrument* vi);
void RemoveLocalFPObserver(VirtualInstrument* vi);
void SetLocalFPObserver(VirtualInstrument* vi, FPObserver* obs);
// A new local observer as the VI's execution behaviour chooses it.
FPObserver* NewLocalFPObserver(VirtualInstrument* vi);
// Locked: whether a remote-panel client observes the VI.
bool VIHasRemotePanelObserver(VirtualInstrument* vi);
// kOpUpdateFPObserverStatus for the VI's local observer, when the VI's
// context has a host-target connection.
void ReportLocalFPObserverStatus(VirtualInstrument* vi);
// The same to the given connection; the observer is read under the list's
// lock.
void ReportLocalFPObserverStatus(RTEmbConnection* conn, VirtualInstrument* vi);

// The engine's start-up: observer factories and remote-panel queries.
void InstallFPObserverServices();
