// The internal messages that the code procedures post to the main event
// procedure, and the error stop of a top-level run.
#pragma once

#include <cstdint>

#include "manager/app/ZBCodeABI.h"
#include "manager/report/MgErr.h"

class VirtualInstrument;

// The window-event code the messages travel under.
inline constexpr intptr_t kExecMessageEvent = -1000;

enum : int32_t {
    kExecMsgRestartRun = 1,      // (VI, VI element, header, run counter, start flag 0x08)
    kExecMsgContinueRun = 2,     // (VI, VI element, header, run counter)
    kExecMsgFinishDataSpace = 6, // (data space)
    kExecMsgResumeRun = 7,       // (header)
    kExecMsgErrorStop = 8,       // (data space, VI, node, code, run counter)
    kExecMsgCallDone = 55        // (VI): a call of code 2 finished
};

MgErr PostExecMessage(int32_t message, intptr_t a1, intptr_t a2 = 0, intptr_t a3 = 0, intptr_t a4 = 0,
                      intptr_t a5 = 0);

// Internal message 8 for the header's data space.
void TopLevelErrorStop(DSHeader* ds, VirtualInstrument* vi, int32_t node, MgErr code);
