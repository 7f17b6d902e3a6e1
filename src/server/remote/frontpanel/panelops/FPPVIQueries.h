// What the engine asks about the remote panels of a VI: its flag bits
// (remote-panel client, remotely executed) and who among its observers
// shows or controls its panel. Every query answers 0 or false for a null VI.
#pragma once

#include <cstdint>

class Connection;
class FPObserver;
class VirtualInstrument;

// Bit 30 of viFlags2: the VI is the client side of a remote panel.
inline constexpr uint32_t kVIRemotePanelClient = 0x40000000;

bool VIIsRemotePanelClient(VirtualInstrument const* vi);
bool VIIsRemotelyExecuted(VirtualInstrument const* vi);
// Neither a remote-panel client nor remotely executed.
bool VIIsServedLocally(VirtualInstrument const* vi);
// A locally served VI with a remote-panel observer of its own (locked).
bool VIHasOwnRemotePanelObserver(VirtualInstrument* vi);
// The same for the VI or, when it is reentrant, any of its clones.
bool VIHasAnyRemotePanelObserver(VirtualInstrument* vi);
// The protocol shows a panel of the VI: it is a remote-panel client or
// remote panels observe it.
bool FPPVIHasRemotePanel(VirtualInstrument* vi);

// Locked: the first remote-panel observer holding control (status 2, 3 or
// 4) of a locally served VI, its connection in *conn when asked.
FPObserver* FindControllingRemoteObserver(VirtualInstrument* vi, Connection** conn);
// A remote-panel client, or a remotely executed VI whose first observer has
// a connection, whose first observer holds control.
bool FPPIsControlledByRemoteOwner(VirtualInstrument* vi);
bool FPPIsLocallyControlled(VirtualInstrument* vi);
bool FPPPanelIsUserOwned(VirtualInstrument* vi);
// Whether any observer publishes data to a remote observer.
bool VIHasPublishingObserver(VirtualInstrument* vi);
// Whether any observer asks for control (status 1).
bool FPPHasControlRequest(VirtualInstrument* vi);
// Among the remote-panel observers asking for control, the one asking
// first; on equal times the one of the larger peer address.
FPObserver* FPPFindNextControlRequester(VirtualInstrument* vi);
