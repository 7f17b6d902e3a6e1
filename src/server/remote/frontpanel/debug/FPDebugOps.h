// What the execution system's debugging tells a remote-debugging client:
// the stop at a breakpoint object (the VI's debugging state, then
// kFPServerShowBreakObj) and a step of a multi-step (the stored values of
// the probes of the nodes that ran, kFPServerAutoProbeVal, then
// kFPServerDoMultiDebugStep with its 56-byte record).
#pragma once

#include <cstdint>

class DataSpace;
class FPServerConnection;

// op 76: a3 .. a5 the breakpoint object's three words. op 68: a3 the first
// node, a4 the number of nodes, a5 the queue element (QElement*), a6 and a7
// the two step flags; the probe values go only with flag a6 set, probes
// hooked and the panel attached. Other op-codes, and a
// data space whose VI the client holds no reference of, send nothing.
// True when the client was sent the op.
bool FPServerSendDebugOp(FPServerConnection* conn, intptr_t op, DataSpace* ds, intptr_t a3, intptr_t a4, intptr_t a5,
                         intptr_t a6, intptr_t a7);

// The main event procedure's entry to it.
void InstallFPDebugOps();
