// The notices a stop at a node or a paused VI sends to the user-interface
// thread, and their handlers there: the remote-debug connection and the
// development host are told, or the VI is paused locally.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"
#include "manager/report/MgErr.h"

class VirtualInstrument;

// Front-panel message of a stop to the controlling debug connection.
inline constexpr intptr_t kFPServerShowBreakObj = 76;

// What the protocols above install. Without them: no host is told (a stop
// pauses the VI) and the remote-debug server hears nothing.
struct DiagramDebugHooks {
    // Sends the notice of the op-code with its words to the VI's host: true
    // when the host took it.
    HookSlot<bool (*)(VirtualInstrument* vi, uint32_t opCode, int32_t w0, int32_t w1, int32_t w2)> hostNotice{
        "DiagramDebugServices.hostNotice"};
    // The VI is shown with execution highlighting: its debugging client told.
    HookSlot<void (*)(VirtualInstrument* vi)> rdAddHiliteVI{"DiagramDebugServices.rdAddHiliteVI"};
    // A node flag change of a data space (its identifier word).
    HookSlot<void (*)(uint32_t dsId, int32_t node, uint8_t flags, int32_t set)> rdNodeFlagNotice{
        "DiagramDebugServices.rdNodeFlagNotice"};
};

extern DiagramDebugHooks gDiagramDebugHooks;

// Post internal messages 14, 21 and 55 to the main event procedure: 0.
MgErr PostEnQRunQorPause(VirtualInstrument* vi, int32_t w0, int32_t w1, int32_t w2);
MgErr PostVIStateInfo(VirtualInstrument* vi);
MgErr PostShowBreakObj(VirtualInstrument* vi);

// Handlers of messages 14 and 55 and the host part of message 21.
void EnQRunQorPauseMsgProc(VirtualInstrument* vi, intptr_t w0, intptr_t w1, intptr_t w2);
void ShowBreakObjMsgProc(VirtualInstrument* vi);
void AddHiliteVINotice(VirtualInstrument* vi);
