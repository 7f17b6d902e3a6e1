/*
 * Receives the events of the main loop and passes each kind to its handler: start and shutdown
 * through a replaceable pair of functions, timers through the service table, the others to fixed
 * functions. Unknown events are ignored, and the procedure answers 0 in every case.
 */
#include "editor/MainEventProc.h"

#include "editor/EngineStartup.h"
#include "editor/InternalMessages.h"
#include "editor/LaunchAction.h"
#include "editor/MainEventServices.h"
#include "editor/OpenDocument.h"
#include "editor/QuitHandling.h"
#include "manager/app/WindowManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

std::atomic<int32_t> gZBClientExiting{0};

namespace {

// Calls a service entry only if some layer has filled it, so a timer whose service is absent does
// nothing.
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
        // The quit event is posted before the flag is raised, so whoever sees gZBClientExiting at
        // 1 knows the request is already queued.
        case kTimerClientExit:
            WPostQuitEvent();
            gZBClientExiting.store(1);
            return;
        default:
            DebugStream("editor/mainevent", __LINE__, _rcsid_, kDAbort) << "out of range timers";
    }
}

}  // namespace

// Returned by reference so that InstallEngineStartup can replace the pair; until then the defaults
// are already usable.
MainEventHandlers& GetMainEventHandlers() {
    static MainEventHandlers s_handlers{AppStartUp, AppShutDown};
    return s_handlers;
}

int32_t ZBMainEventProc(WEvent* event, intptr_t) {
    if (!event)
        return 0;
    switch (event->what) {
        case kWEvStart:
            // The error is dropped here because AppStartUp has recorded it with AppSetInitResult.
            GetMainEventHandlers().appStartUp();
            break;
        case kWEvShutdown:
            GetMainEventHandlers().appShutDown();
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
        // The negated code is accepted too and takes the same path; HandleZBMessage gets the whole
        // event and can tell the two apart.
        case -kWEvCompareData:
            HandleZBMessage(*event);
            break;
        default:
            break;
    }
    return 0;
}
