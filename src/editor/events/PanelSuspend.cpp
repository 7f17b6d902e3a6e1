#include "editor/events/PanelSuspend.h"

#include "context/app/ZBContext.h"
#include "editor/base/ExecRecordAccess.h"
#include "editor/base/MainEventServices.h"
#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "exec/kernel/EntryPointContexts.h"
#include "exec/sched/RunQueue.h"
#include "manager/app/ZBCodeABI.h"

namespace {

// Flag bits of a VI that make its entry-point context enter the panel wait.
constexpr uint32_t kPanelWaitEntryFlags = 0x8040;

// Execution states in which the VI's state follows a remote dialog.
bool RunEnded(int32_t execState) {
    switch (execState) {
        case 4: case 5: case 6: case 8: case 12: case 13: case 14:
            return true;
        default:
            return false;
    }
}

struct SuspendArgs {
    VirtualInstrument* vi;
    QElement* element;
    DSHeader* header;
    uint32_t serial;
    intptr_t value;  // a5: for the dialog (message 1), the notify flag (48: a2)
};

SuspendArgs ArgsOf(WEvent const& e) {
    return SuspendArgs{reinterpret_cast<VirtualInstrument*>(MsgArg(e, 1)), reinterpret_cast<QElement*>(MsgArg(e, 2)),
                       reinterpret_cast<DSHeader*>(MsgArg(e, 3)), static_cast<uint32_t>(MsgArg(e, 4)), MsgArg(e, 5)};
}

bool SerialIs(DSHeader const* header, uint32_t serial) {
    return header && HeaderRunCounter(header) == serial;
}

bool HasRTServer(VirtualInstrument* vi) {
    ZBContext* context = VIContext(vi);
    return context && context->RTProtoServer();
}

void PostWait(DSHeader* header, uint32_t serial, intptr_t notify) {
    WPostZBMessage(static_cast<int32_t>(wAPPWIND), kMsgPanelSuspendWait, 0, notify, reinterpret_cast<intptr_t>(header),
                   static_cast<intptr_t>(serial), 0, 0, 3, 1);
}

}  // namespace

void HandlePanelSuspend(WEvent const& event) {
    SuspendArgs const a = ArgsOf(event);
    if (!a.element || !SerialIs(a.header, a.serial) || a.element->state != kQESuspended)
        return;
    MainEventServices const& s = GetMainEventServices();
    a.element->state = kQEReadied;
    int32_t resume = 1;
    if (a.element->abort != 1) {
        if ((VIFlags(a.vi) & kPanelWaitEntryFlags) == kPanelWaitEntryFlags)
            if (ExecContext* ec = GetEntryPointEC(); ec && EntryFlag(ec) == 0)
                SetEntryFlag(ec, 1);
        SetPanelWaitMark(a.header, 1);
        VirtualInstrument* owner = nullptr;
        ProtocolConnection* observer = s.fppFindDialogConnection ? s.fppFindDialogConnection(a.header, &owner) : nullptr;
        if (observer) {
            if (RunEnded(VIExecState(a.vi)) && s.updateVIExecStateAfterRun)
                s.updateVIExecStateAfterRun(a.vi);
            if (s.fppSuspendForDialog)
                s.fppSuspendForDialog(a.vi, owner, a.element, a.value, &resume);
        }
        if (HasRTServer(a.vi)) {
            if (s.rtNotifyVISuspended)
                s.rtNotifyVISuspended(VIDataSpace(a.vi), 1, a.element, observer ? 0 : 1);
            if (!observer)
                resume = 0;
        }
    }
    if (resume == 1) {
        a.element->state = kQEReadied;
        EnQRunQ(a.element);
    }
}

void HandlePanelSuspendEnd(WEvent const& event) {
    SuspendArgs const a = ArgsOf(event);
    if (!a.element || !SerialIs(a.header, a.serial) || a.element->state != kQESuspendEnding)
        return;
    a.element->state = kQEReadied;
    int32_t resume = 1;
    if (a.vi) {
        if (a.element->abort != 1)
            resume = ResumeVIFromPanelSuspend(a.vi, a.element, 1);
    } else {
        PostWait(a.header, a.serial + 1, 1);
    }
    if (resume == 1)
        EnQRunQ(a.element);
}

void HandlePanelSuspendWait(WEvent const& event) {
    SuspendArgs const a = ArgsOf(event);
    if (!a.header || !(SerialIs(a.header, a.serial) || SerialIs(a.header, a.serial - 1)))
        return;
    intptr_t const notify = MsgArg(event, 2);
    if (a.vi)
        ResumeVIFromPanelSuspend(a.vi, nullptr, static_cast<int32_t>(notify));
    else
        PostWait(a.header, a.serial, notify);
}

int32_t ResumeVIFromPanelSuspend(VirtualInstrument* vi, QElement* element, int32_t notify) {
    int32_t resume = element ? 1 : 0;
    SetPanelWaitMark(element ? element->ds : DataSpaceHeader(VIDataSpace(vi)), 0);
    if (!notify)
        return resume;
    MainEventServices const& s = GetMainEventServices();
    bool taken = false;
    if (s.viHasRemotePanelObserver && s.viHasRemotePanelObserver(vi)) {
        if (s.fppResumeFromDialog)
            s.fppResumeFromDialog(vi, element, &resume);
        taken = resume == 0;
    }
    if (HasRTServer(vi)) {
        if (s.rtNotifyVIResumed)
            s.rtNotifyVIResumed(VIDataSpace(vi), 1, element, taken ? 0 : 1);
        resume = 0;
    }
    return resume;
}
