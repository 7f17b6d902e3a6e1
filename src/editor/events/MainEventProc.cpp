#include "editor/events/MainEventProc.h"

#include "editor/base/MainEventServices.h"
#include "editor/documents/LaunchAction.h"
#include "editor/documents/OpenDocument.h"
#include "editor/events/InternalMessages.h"
#include "editor/events/QuitHandling.h"
#include "manager/app/WindowManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

std::atomic<int32_t> gZBClientExiting{0};

namespace {

template <class... A>
void Call(void (*op)(A...), A... args) {
    if (op)
        op(args...);
}

void HandleTimer(intptr_t id) {
    MainEventServices const& s = GetMainEventServices();
    switch (id) {
        case kTimerFlushDCOBatch:
            Call(s.flushDCOUpdateBatch);
            return;
        case kTimerFPPTask:
            Call(s.fppTimerTask);
            return;
        case kTimerSilent23:
        case kTimerSilent200:
            return;
        case kTimerClientExit:
            WPostQuitEvent();
            gZBClientExiting.store(1);
            return;
        default:
            DebugStream("editor/mainevent", __LINE__, _rcsid_, kDAbort) << "out of range timers";
    }
}

}  // namespace

MainEventHandlers& GetMainEventHandlers() {
    static MainEventHandlers s_handlers;
    return s_handlers;
}

int32_t ZBMainEventProc(WEvent* event, intptr_t) {
    if (!event)
        return 0;
    switch (event->what) {
        case kWEvStart:
            if (auto const start = GetMainEventHandlers().appStartUp)
                start();
            break;
        case kWEvShutdown:
            if (auto const shutDown = GetMainEventHandlers().appShutDown)
                shutDown();
            break;
        case kWEvQuitRequest:
            HandleQuitEvent();
            break;
        case kWEvOpenDocument:
            HandleOpenDocumentEvent(event);
            break;
        case kWEvManagersUp:
            RunLaunchActionOnce();
            break;
        case kWEvTimer:
            HandleTimer(event->data[0]);
            break;
        case kWEvCompareData:
        case -kWEvCompareData:
            HandleZBMessage(*event);
            break;
        default:
            break;
    }
    return 0;
}
