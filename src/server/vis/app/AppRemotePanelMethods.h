// The application methods of the remote-panel server: its network load
// since a time, over the connections it serves (2030) or those it opened
// as a client (2034), and the close of a connection to another engine's
// server (2050).
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class AppMethodParams;

// 2030, 2034: P1 the time (seconds, a double), P2 (out) the current time
// (seconds, a double), P3 (out) the report, an array of built-in type 341.
// 2050: P1 the server, P2 the VI name (strings), P3 the port (int32).
MgErr AppRemotePanelMethod(int32_t selector, AppMethodParams const& p);

// Whole seconds of a time as the 32-bit clock counts them: values at or
// above 2^31 (and below 0) taken modulo 2^32; not a number gives 0.
uint32_t ClockSecondsOf(double seconds);
