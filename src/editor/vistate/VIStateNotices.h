// The messages that tell the development host and remote panels of a VI's
// execution state. The host-target and front-panel protocols install each
// sender at start-up; a sender not installed hands its message to the
// recorder, when one is set.
#pragma once

#include <cstdint>

#include "context/execbehavior/RTOpCodes.h"

class VirtualInstrument;

enum class VINotice : int32_t {
    kRTSendVIState,                  // 27 for the VI's data space
    kRTSendSetOrClearVIFlags,        // 46: set, mask
    kRTSendVIIdle,                   // 1187: the old code
    kNoticeDrawSetOrClearedSStep,    // 1168
    kNoticeDrawSetVIBad,             // 1170
    kNoticeDrawSetVIActive,          // 1159
    kNoticeIncDecReservedCount,      // 1165: +1 or -1
    kNoticeDrawReservedVI,           // 1104: endOfHold
    kNoticeDrawClearVIReserved,      // 1166
    kNoticeSetVIRunning,             // 1164
    kNoticeSetVISuspended,           // 1160
    kNoticeActiveFPWindowsNonModal,  // 1167: 1 for the VI's context
    kNoticeSetVIRetrying,            // 1153
    kNoticeSetVIResuming,            // 1155
    kNoticeDrawSetVIPaused,          // 1130
    kFPPNotifyVIStateChange,         // the front-panel protocol's notices
    kFPPNotifyVIIdle,                // the old code
    kFPPNotifyVIRunning,
    kFPPNotifyVIPaused,
    kFPPSendVIStateMessage,          // the bad-state message
    kRDSetVIPaused,                  // to the VI's debugging client
    kCount
};

using VINoticeProc = void (*)(VirtualInstrument* vi, intptr_t word1, intptr_t word2);

// Installs the sender (null empties it).
void SetVINoticeSender(VINotice notice, VINoticeProc sender);
// The op-code the notice sends to the host; 0 for the front-panel and
// debugging notices.
int32_t VINoticeOpCode(VINotice notice);
// The sender's name.
char const* VINoticeName(VINotice notice);

// Sends the notice through its sender, else to the recorder.
void SendVINotice(VINotice notice, VirtualInstrument* vi, intptr_t word1 = 0, intptr_t word2 = 0);

// Receives the notices whose sender is not installed; null: none.
using VINoticeRecorder = void (*)(VINotice notice, VirtualInstrument* vi, intptr_t word1, intptr_t word2);
void SetVINoticeRecorder(VINoticeRecorder recorder);
