// The debugger's notices to the host: a stop at a node (kOpShowBreakObj
// with its three words), the debug buttons to redraw
// (kOpDrawDbgStateButtons) and a VI added to the highlight
// (kOpAddHiliteVI).
#pragma once

#include <cstdint>

class VirtualInstrument;

// Queues the notice for the VI's host, for a VI the host gave a channel:
// the stop and the buttons only while the VI's context serves an
// established host, the highlight while it serves a connected one. True
// when it was queued; false for no VI, no channel, no such host, or a
// connection that refused it.
bool RTSendDebugNotice(VirtualInstrument* vi, uint32_t opCode, int32_t w0, int32_t w1, int32_t w2);

// Installs the sender in the diagram support's debug hooks.
void InstallRTDebugNotices();
