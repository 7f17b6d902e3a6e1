// The internal messages of the main event procedure (what +1000 or -1000):
// 57 numbered entries; any other number, and every entry without a
// handling, does nothing.
#pragma once

#include <cstdint>

#include "manager/app/EventQueue.h"

inline constexpr int32_t kZBMessageCount = 57;

// Messages posted or handled by number.
enum : int32_t {
    kMsgPanelSuspend = 1,
    kMsgPanelSuspendEnd = 2,
    kMsgOldEvent = 3,
    kMsgBuildVIHierarchy = 5,
    kMsgFinishTopLevelRun = 6,
    kMsgSettleRunState = 7,
    kMsgErrorStop = 8,
    kMsgExecStateAfterRun = 9,
    kMsgRunNotice = 10,
    kMsgDeferredDealloc = 11,
    kMsgProcessUpdateQueue = 12,
    kMsgTitleUpdate = 13,
    kMsgNodeStop = 14,
    kMsgRTRead = 15,
    kMsgSendToHost = 16,
    kMsgRTScheduleRead = 17,
    kMsgResetCommand = 18,
    kMsgRTCommand = 19,
    kMsgStepNotice = 21,
    kMsgVIRefDestroy = 22,
    kMsgCloseOrPurgeVI = 23,
    kMsgDownloadTestSet = 26,
    kMsgDisposeProfiles = 29,
    kMsgFPPRead = 34,
    kMsgFPPWrite = 35,
    kMsgRemoteVIEvent = 36,
    kMsgErrorOut = 42,
    kMsgSysCommand = 47,
    kMsgPanelSuspendWait = 48,
    kMsgVIStop = 55
};

// The argument words a1 ... a8 of an internal message.
inline intptr_t MsgArg(WEvent const& event, int n) {
    return event.data[n];
}

inline intptr_t MsgNumber(WEvent const& event) {
    return event.data[0];
}

void HandleZBMessage(WEvent const& event);
