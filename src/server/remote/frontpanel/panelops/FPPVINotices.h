// The messages that tell the remote panels of a VI what became of it: its
// execution state, its front-panel objects and charts, its client's
// activity. Each walks the VI's observers under the observer-list lock and
// queues the message on the connection of every remote-panel observer that
// is a server connection, with the observer's client and server VI
// references; it stops at the first send error and returns it. Called from
// execution threads too: a send there only queues, and the write follows on
// the user-interface thread.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"
#include "server/remote/frontpanel/packet/FPPacket.h"

class FPObserver;
class VirtualInstrument;


// 22, only for VIs of types 2 and 10 to 13.
MgErr FPPNotifyVIStateChange(VirtualInstrument* vi);
// 18, 19 with value in P0, 33, and 34 with value in P1. A remote-debug
// connection gets them only for a data space whose remote-panel byte is set
// (a panel client's clone, FPPVIRemotePanelByte.h).
MgErr FPPNotifyVIRunning(VirtualInstrument* vi);
MgErr FPPNotifyVIIdle(VirtualInstrument* vi, intptr_t value);
MgErr FPPNotifyVIStateReset(VirtualInstrument* vi);
MgErr FPPNotifyVIPaused(VirtualInstrument* vi, intptr_t value);
// The bad state (33) to the remote observers that hold control.
MgErr FPPSendVIStateMessage(VirtualInstrument* vi);
// The diagram's value of an object reached its panel: 20 with the index in
// P0 to every remote observer on a server connection, controlling or not;
// a remote-debug connection gets it only for a probe or a standard VI, or
// an object whose transfer record is marked as shown remotely.
MgErr FPPNotifyDCOChanged(DSHeader* ds, int32_t index);
// A panel-side change of an object: 20 with the object's index in P0 to the server
// connections whose observer does not hold control, 7 to the other
// connections (a host-shown panel) whose observer holds it.
MgErr FPPNotifyDCOUpdate(DSHeader* ds, int32_t index);
// 30 with the object in P0 and the chart in P1 to every remote observer.
MgErr FPPChartHistoryCleared(VirtualInstrument* vi, int32_t object, int32_t chart);
// 25 with the chart, its display-object record and the flag in P0 to P2
// to every remote observer of a locally served VI, for the chart record at
// the offset; 1, reported, when no chart of the data space names it.
MgErr FPPNotifyStripChartRec(DSHeader* ds, uint32_t offset, int32_t flag);
// 13 through the observer's connection; 1, reported, without one.
MgErr FPPSendSignalFPActivity(FPObserver* observer);
// SignalFPActivity's question: a remote-panel client's activity goes to
// its panel's connection (true when sent); any other VI's stays local.
bool FPPSendActivity(VirtualInstrument* vi);
