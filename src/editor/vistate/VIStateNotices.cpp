#include "editor/vistate/VIStateNotices.h"

#include "manager/report/HookCensus.h"

namespace {

struct NoticeSlot {
    HookSlot<VINoticeProc> sender;
    int32_t opCode;
    char const* name;
};

#define ZB_NOTICE(op, name) {HookSlot<VINoticeProc>{"VIStateNotices." #name}, op, #name}

NoticeSlot gNotices[] = {
    ZB_NOTICE(kOpSetVIState, RTSendVIState),
    ZB_NOTICE(kOpSetOrClearVIFlags, RTSendSetOrClearVIFlags),
    ZB_NOTICE(kOpDrawSetVIIdle, RTSendVIIdle),
    ZB_NOTICE(kOpDrawSetOrClearedSStep, NoticeDrawSetOrClearedSStep),
    ZB_NOTICE(kOpDrawSetVIBad, NoticeDrawSetVIBad),
    ZB_NOTICE(kOpDrawSetVIActive, NoticeDrawSetVIActive),
    ZB_NOTICE(kOpIncDecReservedCount, NoticeIncDecReservedCount),
    ZB_NOTICE(kOpDrawReservedVI, NoticeDrawReservedVI),
    ZB_NOTICE(kOpDrawClearVIReserved, NoticeDrawClearVIReserved),
    ZB_NOTICE(kOpSetVIRunning, NoticeSetVIRunning),
    ZB_NOTICE(kOpSetVISuspended, NoticeSetVISuspended),
    ZB_NOTICE(kOpSetActiveFPWindowsToNonModal, NoticeActiveFPWindowsNonModal),
    ZB_NOTICE(kOpSetVIRetryingAck, NoticeSetVIRetrying),
    ZB_NOTICE(kOpSetVIResumingAck, NoticeSetVIResuming),
    ZB_NOTICE(kOpDrawSetVIPaused, NoticeDrawSetVIPaused),
    ZB_NOTICE(0, FPPNotifyVIStateChange),
    ZB_NOTICE(0, FPPNotifyVIIdle),
    ZB_NOTICE(0, FPPNotifyVIRunning),
    ZB_NOTICE(0, FPPNotifyVIPaused),
    ZB_NOTICE(0, FPPSendVIStateMessage),
    ZB_NOTICE(0, RDSetVIPaused),
};

#undef ZB_NOTICE

static_assert(sizeof gNotices / sizeof gNotices[0] == size_t(VINotice::kCount));

std::atomic<VINoticeRecorder> gRecorder{nullptr};

NoticeSlot* SlotOf(VINotice notice) {
    auto const i = static_cast<size_t>(notice);
    return i < sizeof gNotices / sizeof gNotices[0] ? &gNotices[i] : nullptr;
}

}  // namespace

void SetVINoticeSender(VINotice notice, VINoticeProc sender) {
    if (NoticeSlot* const slot = SlotOf(notice))
        slot->sender.store(sender);
}

int32_t VINoticeOpCode(VINotice notice) {
    NoticeSlot const* const slot = SlotOf(notice);
    return slot ? slot->opCode : 0;
}

char const* VINoticeName(VINotice notice) {
    NoticeSlot const* const slot = SlotOf(notice);
    return slot ? slot->name : "";
}

void SendVINotice(VINotice notice, VirtualInstrument* vi, intptr_t word1, intptr_t word2) {
    NoticeSlot* const slot = SlotOf(notice);
    if (!slot)
        return;
    if (VINoticeProc const sender = slot->sender.load())
        sender(vi, word1, word2);
    else if (VINoticeRecorder const recorder = gRecorder.load())
        recorder(notice, vi, word1, word2);
}

void SetVINoticeRecorder(VINoticeRecorder recorder) {
    gRecorder.store(recorder);
}
