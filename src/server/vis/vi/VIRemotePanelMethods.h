// The VI methods of the remote-panel server: the clients that show the
// VI's panel (1072) and letting one of them go (1073).
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class AppMethodParams;
class VirtualInstrument;

// 1072: P1 (out) the clients, an array of built-in type 342; P2 (out) the
// index in it of the client that holds control, -1 when none or without P1.
// 1073: P1 the client's address (string), P2 its port (int32, 80 when
// absent); 1 without an address or when no such client shows the panel.
MgErr VIRemotePanelMethod(VirtualInstrument* vi, int32_t selector, AppMethodParams const& p);
