// Control of a remote panel: a client's request for control, its
// acceptance and its give-up, the control time limit of a VI from the web
// server's VI access list and the control timer that ends a controller's
// time. All on the user-interface thread.
#pragma once

#include <cstdint>

#include "context/app/AppRefCookies.h"
#include "manager/report/MgErr.h"
#include "server/remote/frontpanel/packet/FPPacket.h"

class FPObserver;
class FPServerConnection;
class RemoteFPObserver;
class VirtualInstrument;

enum FPControlReply : uint32_t { kFPControlRefused = 0, kFPControlQueued = 1, kFPControlGranted = 2 };

// The VI's control time limit in seconds: the matching entry's of the web
// server's VI access list, 0 without one; all bits set means none.
uint32_t FPPVIControlTimeLimit(VirtualInstrument* vi);
// The control clock: seconds, each GetFPSettings().controlSecondMs long.
uint32_t FPPControlNow();

// kFPClientRequestControl, kFPClientAcceptControl and kFPClientGiveupControl
// of the connection for the VI. The acceptance of ref, the VI a debugging
// connection's transfer ends with, ends the transfer (kFPDbgVIsDone).
void SrvrFPClientRequestControllerPriv(FPServerConnection* conn, VirtualInstrument* vi);
void FPPClientAcceptControl(FPServerConnection* conn, VirtualInstrument* vi, VIReference_t ref);
void FPPClientGiveupControl(FPServerConnection* conn, VirtualInstrument* vi);

// Every remote controller past its deadline gives control up; the timer is
// armed again for the earliest deadline left.
void FPPCheckControlTimes();
// Timer 19 of the application window: the control deadlines, then the
// inactivity of every server connection (a ping or a close when due).
void FPPTimerTask();
// gFP.StartControlTimer: arms the control timer for that many seconds; a
// timer already armed is stopped and the deadlines are checked at once
// instead.
void FPPStartControlTimer(uint32_t seconds);
// Stops the control timer and frees its occurrence (at quit, before the
// occurrences go).
void FPPStopControlTimer();
